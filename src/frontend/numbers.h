// Text to number, shared by the lexer, command-line defines and set constants.
#pragma once

#include <cstdint>
#include <string_view>

namespace kc32 {

struct ConvertedNumber {
    std::int32_t value = 0;
    int used = 0;  // characters of the text taken by the conversion
};

// Text to integer. Radix 0 detects "0x" prefixes and "h"/"b" suffixes; a radix outside
// 2..36 means 10. `limit` (> 0) caps the characters used. Reports nothing.
ConvertedNumber convert_number(int radix, std::string_view text, int limit = 0);

}  // namespace kc32
