// The set operands chrset(...) and tabset(...): a text turned into a 256-bit set held as a
// 32-byte string. Code n is bit n % 8 of byte n / 8. A constant text is converted here at
// compile time; chrset of a text known only at run time is converted by the built-in ChrSet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kc32 {

struct Compilation;
struct ExprDesc;

inline constexpr std::size_t kSetBytes = 32;
inline constexpr std::size_t kMaxSetText = 255;  // characters of a constant set text

using SetBytes = std::array<std::uint8_t, kSetBytes>;

enum SetForm : int {
    kSetChr = 0,  // chrset: characters and ranges with escapes
    kSetTab = 1,  // tabset: tab stop columns
};

// The next character code of a chrset text at `cursor`, with its escape resolved; the cursor
// moves past it. -1 for an invalid escape. The text must not be exhausted.
int next_set_char(std::string_view text, std::size_t& cursor);

// The set of a chrset text: characters and ranges a-z, all of them inverted by a leading
// "~". Returns false at the first bad escape, reversed range or code above 255; the bits
// of the items before it remain.
bool build_chr_set(std::string_view text, SetBytes& set);

// The set of a tabset text: decimal columns from 1 to 255 separated by blanks. Returns false
// at the first item that is not such a number; the bits before it remain.
bool build_tab_set(std::string_view text, SetBytes& set);

// The operand chrset(text) (form 0) or tabset(text) (form 1), entered on the keyword, up to
// and including ")". A constant text becomes the 32-byte string constant of its set; a bad
// text is error 206 (the bits before the fault remain). Otherwise chrset converts at run
// time, and tabset is error 212.
void compile_set_constant(Compilation& c, int form, ExprDesc& d);

}  // namespace kc32
