// Constant values for declarations: a narrow reader that takes only the forms declarations
// use today (a number or named constant, a declared constant name, unary minus, a string
// literal). The expression compiler replaces these three functions with its own.
#pragma once

#include <cstdint>
#include <string>

namespace kc32 {

struct Compilation;

// An integer constant; anything else is error 211 "constant expression expected" (the
// offending token is skipped) and gives 0.
std::int32_t constant_expression(Compilation& c);
// A constant from 0 to 255; anything else is error 329 "invalid string length".
int constant_string_length(Compilation& c);
// A constant string into `text`; anything else is error 212 "constant string required"
// (the offending token is skipped) and gives false with an empty text.
bool constant_string(Compilation& c, std::string& text);

}  // namespace kc32
