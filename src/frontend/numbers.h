// Conversions between numbers and their texts, shared by the lexer, the formatter,
// command-line defines and the later writers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kc32 {

struct ConvertedNumber {
    std::int32_t value = 0;
    int used = 0;  // characters of the text taken by the conversion
};

// Text to integer. Radix 0 detects "0x" prefixes and "h"/"b" suffixes; a radix outside
// 2..36 means 10. `limit` (> 0) caps the characters used. Reports nothing.
ConvertedNumber convert_number(int radix, std::string_view text, int limit = 0);

// A 32-bit value as text in a radix from 2 to 36: lower-case digits, no leading zeros;
// a "-" only for negative values in radix 10; an empty text for any other radix.
std::string number_to_text(std::int32_t value, int radix);

}  // namespace kc32
