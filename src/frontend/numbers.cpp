/*
 * Turns number text into a 32-bit value in one left-to-right pass over blanks, sign, radix mark
 * and digits, counting the characters taken so that a caller can detect leftover text.
 */
#include "frontend/numbers.h"

namespace kc32 {

namespace {

int digit_value(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
    // Above the largest radix, 36, so any other character ends the digit loop.
    return 99;
}

}  // namespace

ConvertedNumber convert_number(int radix, std::string_view text, int limit) {
    ConvertedNumber r;
    std::size_t i = 0;
    const bool limited = limit > 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
        ++r.used;
        if (limited && r.used >= limit) return {0, r.used};
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
        ++r.used;
    }
    // The digits end at the text's end, or before a radix suffix that counts as used.
    std::size_t end = text.size();
    // Two remaining characters are needed for text[i + 1] and so that a lone "b" or "h" is not
    // taken as a suffix.
    if (radix == 0 && text.size() - i >= 2) {
        if (text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            radix = 16;
            i += 2;
            r.used += 2;
        } else {
            char last = text.back();
            if (last == 'b' || last == 'B') {
                radix = 2;
                --end;
                // Counted before the digits are checked: "101b" gives 5 with used 4, while "12b"
                // stops at the 2 with used 2 of 3.
                ++r.used;
            } else if (last == 'h' || last == 'H') {
                radix = 16;
                --end;
                ++r.used;
            }
        }
    }
    if (radix < 2 || radix > 36) radix = 10;
    std::uint32_t value = 0;
    for (; i < end; ++i) {
        if (limited && r.used >= limit) break;
        int d = digit_value(text[i]);
        if (d >= radix) break;
        // Unsigned arithmetic wraps modulo 2^32 on overflow, so "0xFFFFFFFF" ends as -1.
        value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(d);
        ++r.used;
    }
    if (negative) value = 0u - value;
    r.value = static_cast<std::int32_t>(value);
    return r;
}

}  // namespace kc32
