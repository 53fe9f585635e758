// Small word-list matchers on the current token, and the colour expression built on them.
#include <array>

#include "compilation.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// The colour words, in the order of their values 0 to 7.
constexpr std::array<std::string_view, 8> kColours = {
    "black", "blue", "green", "cyan", "red", "magenta", "yellow", "white",
};

constexpr int kBlinkBit = 0x80;
constexpr int kBrightBit = 8;

}  // namespace

int word_index(const Compilation& c, std::span<const std::string_view> words) {
    for (std::size_t i = 0; i < words.size(); ++i)
        if (names_equal(c.lex.current.text, words[i])) return static_cast<int>(i);
    return -1;
}

int expect_word_from(Compilation& c, std::span<const std::string_view> words) {
    int index = word_index(c, words);
    if (index < 0) {
        report_msg_here(c, Msg::UndefinedSymbol, {c.lex.current.text});
        index = 0;
    }
    next_token(c);
    return index;
}

bool accept_word(Compilation& c, std::string_view word) {
    if (!names_equal(c.lex.current.text, word)) return false;
    next_token(c);
    return true;
}

int compile_color(Compilation& c) {
    next_token(c);
    expect_lparen(c);
    int attribute = 0;
    // The optional words are tried once each, in this order only.
    if (accept_word(c, "blink")) attribute |= kBlinkBit;
    if (accept_word(c, "intense")) attribute |= kBlinkBit;
    if (accept_word(c, "bright")) attribute += kBrightBit;
    attribute += expect_word_from(c, kColours);
    if (accept_word(c, "on")) attribute += 16 * expect_word_from(c, kColours);
    expect_rparen(c);
    return attribute & 0xFFFF;
}

}  // namespace kc32
