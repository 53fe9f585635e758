#include "frontend/token_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kc32 {
namespace {

// A word of every length the lexer takes in one piece lands whole, followed by a zero, over
// whatever longer text was there before; the bytes after the word in the source are not taken.
TEST(TokenText, AssignWordTakesExactlyTheWord) {
    std::string source;
    for (int i = 0; i < 80; ++i) source += static_cast<char>('A' + i % 26);
    for (std::size_t n = 1; n <= 64; ++n) {
        TokenText t;
        t.assign(std::string(100, 'z'));
        t.assign_word(reinterpret_cast<const unsigned char*>(source.data()) + 3, n);
        EXPECT_EQ(std::string_view(t), source.substr(3, n)) << n;
        EXPECT_EQ(t.size(), n);
        EXPECT_EQ(t.c_str()[n], '\0') << n;
    }
}

// No operation writes past the capacity: longer input is cut, further characters dropped.
TEST(TokenText, NeverHoldsMoreThanTheCapacity) {
    const std::string big(kMaxTokenText + 10, 'q');
    TokenText t;
    t.assign(big);
    EXPECT_EQ(t.size(), kMaxTokenText);
    t.push_back('x');
    EXPECT_EQ(t.size(), kMaxTokenText);
    EXPECT_EQ(t.back(), 'q');

    t.assign("abc");
    t.append(big.data(), big.size());
    EXPECT_EQ(t.size(), kMaxTokenText);
    EXPECT_EQ(std::string_view(t).substr(0, 4), "abcq");

    t.assign(kMaxTokenText + 1, 'w');
    EXPECT_EQ(std::string(t), std::string(kMaxTokenText, 'w'));
}

// A copy holds the same text, and reads like a std::string.
TEST(TokenText, CopiesAndCompares) {
    TokenText a;
    a = std::string("Proc");
    TokenText b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, "Proc");
    b.push_back('s');
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_EQ(b.size(), 4u);
    EXPECT_EQ(std::string(b) + "!", "Proc!");
    b.clear();
    EXPECT_TRUE(b.empty());
    EXPECT_STREQ(b.c_str(), "");
}

}  // namespace
}  // namespace kc32
