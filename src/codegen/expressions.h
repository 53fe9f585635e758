// The expression compiler: operands and operators to accumulator code, with the value
// described in an ExprDesc (type, constant or not, the constant's value or text). Constant
// operations fold at compile time and remove the code already emitted for their operands.
//
// Every entry point starts at the current token and leaves the lexer on the first token
// after the expression. Callers that only need a constant remove the emitted code again.
#pragma once

#include <cstdint>
#include <string>

#include "codegen/instructions.h"
#include "compilation.h"
#include "diagnostics/report.h"

namespace kc32 {

struct Compilation;
struct Symbol;

// What an expression left in the accumulator.
struct ExprDesc {
    std::int32_t start = 0;     // image position where the operand's code begins
    std::int32_t type = 0;      // TypeCode; 0: no value
    std::int32_t truth = 0;     // 0x80 when made by a truth-valued binary operator
    std::int32_t constant = 0;  // 1: known at compile time
    std::int32_t size = 0;      // string length (constant) or maximum length; 1 char; 4 integer
    std::int32_t value = 0;     // integer or character constant
    std::string text;           // string constant (type 0x28): its `size` bytes
};

// Type kinds and classes.
inline constexpr int kTruthFlag = 0x80;
inline constexpr int kClassInteger = 0x10;
inline constexpr int kClassString = 0x20;
constexpr int type_class(int type) { return type & 0x30; }
constexpr int type_kind(int type) { return type & 0x3F; }
constexpr bool is_integer_class(int type) { return type_class(type) == kClassInteger; }
constexpr bool is_string_class(int type) { return type_class(type) == kClassString; }
constexpr bool is_char_kind(int type) { return type_kind(type) == 0x24; }

// The position of the current token, for messages given later.
inline SourcePos current_pos(const Compilation& c) {
    const Token& t = c.lex.current;
    return SourcePos{t.column, t.line, t.file};
}

// The general expression; returns its type.
int compile_expression(Compilation& c, ExprDesc& d);
// An expression of the integer class, else "numeric expression expected" (336).
int compile_numeric(Compilation& c, ExprDesc& d);
// compile_numeric with the value left in the accumulator and the descriptor discarded.
void compile_numeric_value(Compilation& c);
// "(" expression ")"; `first` receives the position of the expression's first token.
int compile_paren_expression(Compilation& c, ExprDesc& d, SourcePos* first = nullptr);
// A string (a character code becomes a string) or an integer; else error 345.
int compile_string_or_numeric(Compilation& c, ExprDesc& d);
// A string expression; a character code becomes a string. Returns the size.
int compile_string_expression(Compilation& c, ExprDesc& d);
// A string expression turned into a character code.
int compile_char_expression(Compilation& c, ExprDesc& d);
void compile_char_value(Compilation& c);

// Constants. The code emitted for them is removed again; a value that is not constant is
// reported (211, 212) and the value 0 or an empty text is returned.
std::int32_t constant_expression(Compilation& c);
// A constant from 0 to 255, else "invalid string length" (329).
int constant_string_length(Compilation& c);
// A constant string; the descriptor keeps the text and the emitted code stays. Returns its size.
int constant_string(Compilation& c, ExprDesc& d);
// A constant string copied into `text`, the emitted code removed; false when not constant.
bool constant_string(Compilation& c, std::string& text);

// The condition of if, while, until and iif: a numeric value; error 226 when the expression
// ended with an assignment rather than a comparison.
void compile_condition(Compilation& c);

// Releases a string constant's text. Most descriptors hold none, so that test is inline.
void release_text(ExprDesc& d);
inline void free_expr(ExprDesc& d) {
    if (d.type == kTypeString && d.constant) release_text(d);
}

// Conversions of a character code to a string and back; with `code` the instructions are
// emitted, without only the descriptor changes. Whether there is anything to convert is
// decided inline.
void char_code_to_string(Compilation& c, bool code, ExprDesc& d);
void string_to_char_code(Compilation& c, bool code, ExprDesc& d);
inline void to_string(Compilation& c, bool code, ExprDesc& d) {
    if (is_char_kind(d.type)) char_code_to_string(c, code, d);
}
inline void to_char(Compilation& c, bool code, ExprDesc& d) {
    if (type_kind(d.type) == kTypeString) string_to_char_code(c, code, d);
}
// A 0/1 value made by a truth-valued operator on integers is normalised with TOBOOL. An
// integer operand of a reduced comparison ("x <> 0" kept as x) may carry the reference bits
// of a `var integer` parameter: its kind, not the whole type, says it needs TOBOOL.
inline void make_truth(Compilation& c, ExprDesc& d) {
    if (d.truth == 0 || type_kind(d.type) != kTypeInteger) return;
    emit_opcode(c, TOBOOL);
    d.truth = 0;
    d.type = kTypeBool;
}

// The comparison of a case or `in` value V (in the accumulator) with the selector S (on the
// stack): equality or less-than, with the operands swapped first when `swap` is set.
void selector_comparison(Compilation& c, bool swap, bool equality, ExprDesc& v, ExprDesc& s);

// Temporaries of the body being compiled. Each statement starts on the body's floor.
inline void begin_statement_temps(Compilation& c) {
    TempArea& t = c.expr.temps;
    t.used = t.floor;
    t.reserved = 0;
}
// A new body starts with no temporaries (inline: every body and forward heading begins so).
inline void begin_body_temps(Compilation& c) {
    c.expr.temps.floor = 0;
    c.expr.temps.peak = 0;
    begin_statement_temps(c);
}
// Reserves a string of maximum length n; returns its frame offset.
int reserve_temp(Compilation& c, int n);
// reserve_temp with ADDRLOCAL of the temporary emitted; undo_temp takes it back.
int reserve_string_temp(Compilation& c, int n);
void undo_temp(Compilation& c);

// A 4-byte frame slot kept across the statements nested in the one reserving it.
struct HiddenSlot {
    int offset = 0;
    int previous_floor = 0;
};
HiddenSlot reserve_hidden_slot(Compilation& c);
void release_hidden_slot(Compilation& c, const HiddenSlot& slot);

// --- Provided by the stages built on top of expressions ---

// The assignment to `target` with the current token just after its name (statements).
void compile_assignment(Compilation& c, bool index_allowed, Symbol& target);
// chrset (form 0) and tabset (form 1), entered on the keyword, up to and including ")".
void compile_set_constant(Compilation& c, int form, ExprDesc& d);
// cfgint and cfgstr, entered on the keyword: loads the slot index as a literal and returns it.
std::int32_t compile_config_index(Compilation& c, int keyword);

}  // namespace kc32
