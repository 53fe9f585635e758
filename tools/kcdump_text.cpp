/*
 * Turns numbers and raw bytes into printable text for the listing. Both `quoted` forms end in
 * `escaped`, which in turn uses `hex` for bytes it cannot show.
 */
#include "kcdump_text.h"

#include <cstdio>

namespace kcdump {

// `digits` is a minimum width: hex(0x1A, 4) gives 001A, while 0x12345 keeps its five digits.
std::string hex(unsigned long value, int digits) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*lX", digits, value);
    return buf;
}

std::string escaped(std::span<const std::uint8_t> text) {
    std::string out;
    for (std::uint8_t ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch >= 0x20 && ch < 0x7F) {
            out += static_cast<char>(ch);
        } else {
            out += "\\x" + hex(ch, 2);
        }
    }
    return out;
}

std::string quoted(std::span<const std::uint8_t> text) { return "\"" + escaped(text) + "\""; }

std::string quoted(std::string_view text) {
    return quoted(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace kcdump
