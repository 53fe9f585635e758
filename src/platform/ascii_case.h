// The one case rule of the compiler: only the letters a-z and A-Z have a case; every other
// byte, 8-bit ones included, is its own upper and lower case.
#pragma once

#include <string_view>

namespace kc32 {

constexpr char ascii_upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; }
constexpr char ascii_lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; }

// The byte value of the upper-case form, for orderings and hashes.
constexpr unsigned char ascii_upper_byte(char ch) { return static_cast<unsigned char>(ascii_upper(ch)); }

constexpr bool equal_no_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

}  // namespace kc32
