// The operator table: per token code the operator's flags and precedence in one 16-bit word,
// and the instruction it compiles to between integers. Codes 27 and above are no operators.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "codegen/instructions.h"

namespace kc32 {

inline constexpr int OP_BINARY = 0x20;
inline constexpr int OP_UNARY = 0x40;
inline constexpr int OP_TRUTH = 0x80;
inline constexpr int OP_PRECEDENCE = 0x1F;  // a lower number binds tighter

struct OperatorEntry {
    std::uint16_t flags;  // OP_ bits | precedence
    int instruction;      // for integer operands; 0 where the operator has its own code
};

inline constexpr std::array<OperatorEntry, 27> kOperators = {{
    {0, 0},                               // 0
    {0, 0},                               // 1 identifier
    {0, 0},                               // 2 [
    {0, 0},                               // 3 (
    {OP_UNARY | 2, BITNOT},               // 4 ~
    {OP_UNARY | OP_TRUTH | 2, NOT},       // 5 not
    {OP_BINARY | 3, MOD},                 // 6 mod
    {OP_BINARY | 3, DIV},                 // 7 /
    {OP_BINARY | 3, MUL},                 // 8 *
    {OP_BINARY | OP_UNARY | 5, SUB},      // 9 -
    {OP_BINARY | OP_UNARY | 5, ADD},      // 10 +
    {OP_BINARY | 6, SHR},                 // 11 shr
    {OP_BINARY | 6, SHL},                 // 12 shl
    {OP_BINARY | OP_TRUTH | 7, GT},       // 13 >
    {OP_BINARY | OP_TRUTH | 7, GE},       // 14 >=
    {OP_BINARY | OP_TRUTH | 7, LE},       // 15 <=
    {OP_BINARY | OP_TRUTH | 7, LT},       // 16 <
    {OP_BINARY | OP_TRUTH | 8, NE},       // 17 <>
    {OP_BINARY | OP_TRUTH | 8, EQ},       // 18 ==
    {OP_BINARY | 9, BITAND},              // 19 &
    {OP_BINARY | 10, BITXOR},             // 20 ^
    {OP_BINARY | 11, BITOR},              // 21 |
    {OP_BINARY | 12, 0},                  // 22 in
    {OP_BINARY | OP_TRUTH | 13, 0},       // 23 and
    {OP_BINARY | OP_TRUTH | 14, 0},       // 24 or
    {OP_BINARY | 15, 0},                  // 25 = (an error inside expressions)
    {0, 0},                               // 26 ,
}};

constexpr int operator_flags(int token) {
    return token >= 0 && token < static_cast<int>(kOperators.size()) ? kOperators[static_cast<std::size_t>(token)].flags : 0;
}
constexpr bool is_binary_operator(int token) { return (operator_flags(token) & OP_BINARY) != 0; }
constexpr bool is_unary_operator(int token) { return (operator_flags(token) & OP_UNARY) != 0; }
constexpr bool is_truth_operator(int token) { return (operator_flags(token) & OP_TRUTH) != 0; }
constexpr int operator_precedence(int token) { return operator_flags(token) & OP_PRECEDENCE; }
constexpr int operator_instruction(int token) {
    return is_binary_operator(token) || is_unary_operator(token) ? kOperators[static_cast<std::size_t>(token)].instruction : 0;
}

// Folding of integer constants; `ok` turns false for an operator that cannot fold.
// Division by zero is the caller's to report: `divided_by_zero` is set and the result is 0.
std::int32_t fold_integer(int op, std::int32_t a, std::int32_t b, bool& ok, bool& divided_by_zero);
// The comparison `op` of two constant texts: 1 or 0.
int compare_texts(int op, std::string_view a, std::string_view b);

}  // namespace kc32
