/*
 * Converts by repeated division, collecting digits from the lowest up and then writing them out in
 * reverse.
 */
#include "diagnostics/number_text.h"

namespace kc32 {

std::string number_to_text(std::int32_t value, int radix) {
    if (radix < 2 || radix > 36) return {};
    std::uint32_t v = static_cast<std::uint32_t>(value);
    bool negative = false;
    if (radix == 10 && value < 0) {
        negative = true;
        // Unsigned negation also holds for the lowest value, -2147483648, whose magnitude does not
        // fit an int32.
        v = 0u - v;
    }
    char digits[40];
    int n = 0;
    do {
        std::uint32_t d = v % static_cast<std::uint32_t>(radix);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        v /= static_cast<std::uint32_t>(radix);
    } while (v != 0);
    std::string out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    if (negative) out.push_back('-');
    while (n > 0) out.push_back(digits[--n]);
    return out;
}

}  // namespace kc32
