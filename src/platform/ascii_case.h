// The one case rule of the compiler: only the letters a-z and A-Z have a case; every other
// byte, 8-bit ones included, is its own upper and lower case.
#pragma once

#include <string_view>

namespace kc32 {

constexpr char ascii_upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; }
constexpr char ascii_lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; }

namespace ascii_case_detail {
struct UpperTable {
    unsigned char byte[256];
};
constexpr UpperTable make_upper_table() {
    UpperTable t{};
    for (int ch = 0; ch < 256; ++ch)
        t.byte[ch] = static_cast<unsigned char>(ascii_upper(static_cast<char>(static_cast<unsigned char>(ch))));
    return t;
}
// Looked up rather than computed: name hashing and comparison run over every identifier.
inline constexpr UpperTable kUpper = make_upper_table();
}  // namespace ascii_case_detail

// The byte value of the upper-case form, for orderings and hashes.
constexpr unsigned char ascii_upper_byte(char ch) {
    return ascii_case_detail::kUpper.byte[static_cast<unsigned char>(ch)];
}

// The one name order: byte by byte after mapping a-z to A-Z, bytes unsigned, a prefix before its
// extensions. Negative, zero or positive.
constexpr int compare_no_case(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = ascii_upper_byte(a[i]), y = ascii_upper_byte(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

constexpr bool equal_no_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Names are mostly written as declared: equal bytes need no case mapping.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && ascii_upper_byte(a[i]) != ascii_upper_byte(b[i])) return false;
    return true;
}

}  // namespace kc32
