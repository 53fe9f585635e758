// The common case of the expect operations, inline: the required token is current, and the
// next one is read. They need the Compilation record, and compilation.h includes this
// header after it.
#pragma once

#include "compilation.h"
#include "frontend/lexer.h"

namespace kc32 {

inline void expect_token(Compilation& c, int code) {
    if (c.lex.current.code == code) [[likely]] {
        next_token(c);
        return;
    }
    report_missing_token(c, code);
}

inline void expect_lparen(Compilation& c) { expect_token(c, tok::LParen); }
inline void expect_rparen(Compilation& c) { expect_token(c, tok::RParen); }
inline void expect_lbracket(Compilation& c) { expect_token(c, tok::LBracket); }
inline void expect_rbracket(Compilation& c) { expect_token(c, tok::RBracket); }
inline void expect_comma(Compilation& c) { expect_token(c, tok::Comma); }
inline void expect_equal(Compilation& c) { expect_token(c, tok::Equal); }

inline void expect_keyword(Compilation& c, int code) {
    if (c.lex.current.code == code) [[likely]] {
        next_token(c);
        return;
    }
    report_missing_keyword(c);
}

}  // namespace kc32
