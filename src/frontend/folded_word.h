// Short words compared without regard to case as two integers, for tables of lower-case
// words (reserved words, directive names) that are searched once per word read.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace kc32 {

// The longest word fold_word takes.
inline constexpr std::size_t kMaxFoldedLength = 15;

// A word of 1 to kMaxFoldedLength bytes as two little-endian loads that cover it (overlapping
// when it is shorter than 16 bytes, never reaching past it), each byte with bit 5 set. On
// letters that is the lower case, and only letters become lower-case letters so: two words
// of the same length, one of them lower-case letters only, hold the same pair exactly when
// they are equal without regard to case. The pair does not tell the length: compare that too
// unless the table is already split by length.
struct FoldedWord {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    constexpr bool operator==(const FoldedWord&) const = default;
};

template <std::size_t k>
constexpr std::uint64_t load_folded(const char* p) {
    constexpr std::uint64_t kCaseBits = 0x2020202020202020u >> (64 - 8 * k);
    std::uint64_t v = 0;
    if (std::is_constant_evaluated()) {
        for (std::size_t i = 0; i < k; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    } else {
        std::memcpy(&v, p, k);  // one load: byte i lands at bit 8 * i on this little-endian target
    }
    return v | kCaseBits;
}
static_assert(std::endian::native == std::endian::little, "load_folded's run-time load");

constexpr FoldedWord fold_word(std::string_view w) {
    const char* p = w.data();
    const std::size_t n = w.size();
    if (n >= 8) return {load_folded<8>(p), load_folded<8>(p + n - 8)};
    if (n >= 4) return {load_folded<4>(p), load_folded<4>(p + n - 4)};
    if (n >= 2) return {load_folded<2>(p), load_folded<2>(p + n - 2)};
    return {load_folded<1>(p), 0};
}

// Whether a table word can be compared folded: 1 to kMaxFoldedLength lower-case letters.
constexpr bool foldable_table_word(std::string_view w) {
    if (w.empty() || w.size() > kMaxFoldedLength) return false;
    for (char ch : w)
        if (ch < 'a' || ch > 'z') return false;
    return true;
}

static_assert(fold_word("Integer") == fold_word("integer") && !(fold_word("integes") == fold_word("integer")));

}  // namespace kc32
