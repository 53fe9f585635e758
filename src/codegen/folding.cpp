// Folding of operations whose operands are known at compile time: 32-bit two's complement
// arithmetic that wraps like the interpreter's, and comparisons of constant texts.
#include <algorithm>
#include <cstring>

#include "codegen/operators.h"
#include "frontend/tokens.h"

namespace kc32 {

namespace {

std::int32_t wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::uint32_t bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Shift counts are limited to 32 and then taken modulo 32, so 33 and 32 both become 0 or 1.
int shift_count(std::int32_t count) {
    std::uint32_t n = bits(count);
    if (n > 32) n = 32;
    return static_cast<int>(n % 32);
}

}  // namespace

std::int32_t fold_integer(int op, std::int32_t a, std::int32_t b, bool& ok, bool& divided_by_zero) {
    ok = true;
    divided_by_zero = false;
    switch (op) {
        case tok::Plus: return wrap(bits(a) + bits(b));
        case tok::Minus: return wrap(bits(a) - bits(b));
        case tok::Star: return wrap(bits(a) * bits(b));
        case tok::Slash:
        case tok::Mod:
            if (b == 0) {
                divided_by_zero = true;
                return 0;
            }
            if (b == -1) return op == tok::Slash ? wrap(0u - bits(a)) : 0;  // INT_MIN / -1 wraps
            return op == tok::Slash ? a / b : a % b;
        case tok::Shl: return wrap(bits(a) << shift_count(b));
        case tok::Shr: return a >> shift_count(b);
        case tok::Greater: return a > b;
        case tok::GreaterEqual: return a >= b;
        case tok::LessEqual: return a <= b;
        case tok::Less: return a < b;
        case tok::NotEqual: return a != b;
        case tok::EqualEqual: return a == b;
        case tok::And: return a != 0 && b != 0;
        case tok::Or: return a != 0 || b != 0;
        case tok::Ampersand: return a & b;
        case tok::Caret: return a ^ b;
        case tok::Bar: return a | b;
        default: ok = false; return 0;
    }
}

int compare_texts(int op, std::string_view a, std::string_view b) {
    // Unsigned bytes over the common length; then the shorter text is the smaller.
    std::size_t common = std::min(a.size(), b.size());
    int order = common ? std::memcmp(a.data(), b.data(), common) : 0;
    if (order == 0) order = a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    switch (op) {
        case tok::Greater: return order > 0;
        case tok::GreaterEqual: return order >= 0;
        case tok::LessEqual: return order <= 0;
        case tok::Less: return order < 0;
        case tok::NotEqual: return order != 0;
        case tok::EqualEqual: return order == 0;
        default: return 0;
    }
}

}  // namespace kc32
