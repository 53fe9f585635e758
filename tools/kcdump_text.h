// Text helpers the parts of the kcdump listing share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kcdump {

// value in upper-case hexadecimal, at least `digits` digits.
std::string hex(unsigned long value, int digits);

// Printable ASCII as it is, a backslash and a double quote escaped, anything else as \xNN.
std::string escaped(std::span<const std::uint8_t> text);

// The same between double quotes.
std::string quoted(std::span<const std::uint8_t> text);
std::string quoted(std::string_view text);

}  // namespace kcdump
