// The pieces the expression compiler's files share among themselves.
#pragma once

#include "codegen/expressions.h"

namespace kc32 {

// One operand: a literal, a parenthesised expression, a unary expression, a variable, a
// call or one of the built-in forms. `d` is filled from scratch.
void compile_primary(Compilation& c, ExprDesc& d);
// The unary operator at the current token applied to the primary that follows.
void compile_unary(Compilation& c, ExprDesc& d);
// The variable named by the current token (members allowed); `s` is what
// lookup_symbol found for the token.
void compile_variable_operand(Compilation& c, ExprDesc& d, Symbol* s);
// The forms of the reserved words abs, asc, chr, length, sizeof, str, min, max, iif, keyname
// and defined, entered on the word.
void compile_builtin_form(Compilation& c, ExprDesc& d);

// The binary operator at the current token with `left` as its left operand.
void compile_binary(Compilation& c, ExprDesc& left);
// The same with a left operand that is not of the integer class.
void compile_string_binary(Compilation& c, ExprDesc& left);
// `left` in a list of values and ranges.
void compile_in(Compilation& c, ExprDesc& left);

// Text of a string or character constant.
std::string constant_text(const ExprDesc& d);

}  // namespace kc32
