// Precedence climbing over the operator table, the integer operators with their folding and
// peepholes, and the typed entry points built on compile_expression.
#include "codegen/code_buffer.h"
#include "codegen/emit.h"
#include "codegen/expression_parts.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "codegen/jumps.h"
#include "codegen/operators.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// The right operand of a binary operator: one primary and, after an integer left operand,
// the operators that bind tighter than `op`.
[[gnu::always_inline]] inline void compile_right_operand(Compilation& c, int op, ExprDesc& right) {
    compile_primary(c, right);
    while (is_binary_operator(c.lex.current.code) && operator_precedence(c.lex.current.code) < operator_precedence(op))
        compile_binary(c, right);
}

// Removes the right operand, a constant whose code ends in a literal load, together with the
// push before it; true when it did. All of the operand's code goes, which may be more than the
// literal: abs(-1) loads -1 and then 1. Only a plain PUSH goes with it: a PUSHZERO or PUSHONE
// is the left operand's own value (a literal load that the push absorbed, as after a folded
// string comparison), which must stay.
bool drop_pushed_literal(Compilation& c, const ExprDesc& right) {
    const int push = right.start - 1;
    if (push < 0 || code_byte_at(c, push) != PUSH) return false;
    set_position(c, push);
    return true;
}

// Goes back to `s`, the end of the left operand, removing the push and the right operand.
// When the push (`push`) had taken in the left operand's final load of 0 or 1, that load is
// put back in its place: keeping the one-byte push would leave a stray value on the stack and
// the left operand out of the accumulator.
void drop_push_and_right(Compilation& c, int s, int push) {
    if (push != PUSHZERO && push != PUSHONE) {
        set_position(c, s);
        return;
    }
    set_position(c, s - 1);
    emit_literal(c, push == PUSHONE ? 1 : 0);
}

// Both operands constant: the operation is done here and its code replaced by the result.
[[gnu::noinline]] void fold_integer_operation(Compilation& c, ExprDesc& left, const ExprDesc& right, int op) {
    bool ok = true;
    bool divided_by_zero = false;
    std::int32_t result = fold_integer(op, left.value, right.value, ok, divided_by_zero);
    if (divided_by_zero) report_msg_here(c, Msg::DivisionByZero);
    // "=" between constants is the same mistake as between variables.
    if (!ok && op == tok::Equal) report_msg_here(c, Msg::InvalidOperation);
    if (!ok) report_internal(c, message_entry(Msg::InvalidConstantOperator).text);
    if (op == tok::And || op == tok::Or) drop_last_fixup(c);
    set_position(c, left.start);
    emit_literal(c, result);
    left.value = result;
    left.type = is_truth_operator(op) ? kTypeBool : kTypeInteger;
    left.truth = 0;
    left.size = 4;
}

// The right operand after the operator token, which is current; a mismatch is reported at
// the operand's first token.
[[gnu::always_inline]] inline void compile_integer_right(Compilation& c, int op, ExprDesc& right) {
    next_token(c);
    const SourcePos right_pos = current_pos(c);
    compile_right_operand(c, op, right);
    if (!is_integer_class(right.type)) report_type_mismatch_at(c, right_pos);
}

// and, or: a jump over the right operand when the left one decides.
[[gnu::noinline]] void compile_logical(Compilation& c, ExprDesc& left, int op) {
    const int key = emit_jump(c, false, -1, op == tok::And ? JF : JT);
    ExprDesc right;
    compile_integer_right(c, op, right);
    if (left.constant && right.constant) {
        fold_integer_operation(c, left, right, op);
        return;
    }
    // The value is the left operand's where the jump was taken, else the right one's: a
    // number when either may be one (a `var integer` parameter's type carries the reference
    // bits, so the kind is compared).
    const int left_type = left.type;
    left.truth = kTruthFlag;
    left.constant = 0;
    left.size = 4;
    left.type = (type_kind(left_type) == kTypeInteger || type_kind(right.type) == kTypeInteger) ? kTypeInteger
                                                                                              : kTypeBool;
    place_fixups(context_fixups(c), key, c.code.position);
}

// The integer operators.
void compile_integer_binary(Compilation& c, ExprDesc& left, int op) {
    if (op == tok::And || op == tok::Or) {
        compile_logical(c, left, op);
        return;
    }
    const int s = c.code.position;
    make_truth(c, left);
    // A PUSHZERO or PUSHONE here took in the load of 0 or 1 that ended the left operand: it
    // stands where the load was, and the accumulator holds nothing of the left operand.
    const int left_push = emit_push(c);
    ExprDesc right;
    compile_integer_right(c, op, right);
    if (left.constant && right.constant) {
        fold_integer_operation(c, left, right, op);
        return;
    }

    const bool truth_valued = is_truth_operator(op);
    const int left_type = left.type;
    left.truth = truth_valued ? kTruthFlag : 0;
    left.type = truth_valued ? kTypeBool : kTypeInteger;
    left.constant = 0;
    left.size = 4;
    make_truth(c, right);
    switch (op) {
        case tok::Plus:
        case tok::Minus: {
            // x + 0 is x; x + 1 and x - 1 become INC and DEC.
            const int literal = right.constant ? last_opcode(c.code) : -1;
            if ((literal == LDLITZERO || literal == LDLITONE) && drop_pushed_literal(c, right)) {
                if (literal == LDLITONE) emit_opcode(c, op == tok::Plus ? INC : DEC);
                break;
            }
            emit_opcode(c, op == tok::Plus ? ADD : SUB);
            break;
        }
        case tok::NotEqual:
            if (right.constant && right.value == 0) {  // x <> 0 is x
                drop_push_and_right(c, s, left_push);
                left.type = left_type;
                break;
            }
            emit_opcode(c, NE);
            break;
        case tok::EqualEqual:
            if (right.constant && right.value == 0) {  // x == 0 is not x
                drop_push_and_right(c, s, left_push);
                emit_opcode(c, NOT);
                left.type = left_type;
                break;
            }
            emit_opcode(c, EQ);
            break;
        default:
            if (operator_instruction(op) == 0) {
                report_msg_here(c, Msg::InvalidOperation);
                break;
            }
            emit_opcode(c, operator_instruction(op));
            break;
    }
}

}  // namespace

void compile_binary(Compilation& c, ExprDesc& left) {
    const int op = c.lex.current.code;
    c.expr.parsed = true;
    if (op == tok::In) {
        compile_in(c, left);
        return;
    }
    if (is_integer_class(left.type))
        compile_integer_binary(c, left, op);
    else
        compile_string_binary(c, left);
}

int compile_expression(Compilation& c, ExprDesc& d) {
    const int marker = c.expr.temps.reserved;
    c.expr.temps.reserved = 0;
    d.truth = 0;
    c.expr.parsed = true;
    compile_primary(c, d);
    while (is_binary_operator(c.lex.current.code)) compile_binary(c, d);
    c.expr.temps.reserved = marker;
    return d.type;
}

// A numeric value: a comparison reduced to its left operand ("x <> 0" compiles as x) is
// turned into the 0 or 1 it stands for, since the value itself is used.
int compile_numeric(Compilation& c, ExprDesc& d) {
    const SourcePos first = current_pos(c);
    compile_expression(c, d);
    if (!is_integer_class(d.type)) report_msg_at(c, first, Msg::NumericExpressionExpected);
    make_truth(c, d);
    return d.type;
}

void compile_numeric_value(Compilation& c) {
    ExprDesc d;
    compile_numeric(c, d);
}

int compile_paren_expression(Compilation& c, ExprDesc& d, SourcePos* first) {
    expect_lparen(c);
    if (first != nullptr) *first = current_pos(c);
    compile_expression(c, d);
    expect_rparen(c);
    return d.type;
}

int compile_string_or_numeric(Compilation& c, ExprDesc& d) {
    compile_expression(c, d);
    make_truth(c, d);
    to_string(c, true, d);
    if (!is_integer_class(d.type) && !is_string_class(d.type)) report_msg_here(c, Msg::StringOrNumericExpected);
    return d.type;
}

int compile_string_expression(Compilation& c, ExprDesc& d) {
    const SourcePos first = current_pos(c);
    d.size = 0;
    compile_expression(c, d);
    if (!is_string_class(d.type)) report_type_mismatch_at(c, first);
    to_string(c, true, d);
    return d.size;
}

int compile_char_expression(Compilation& c, ExprDesc& d) {
    const SourcePos first = current_pos(c);
    compile_expression(c, d);
    if (!is_string_class(d.type)) report_type_mismatch_at(c, first);
    to_char(c, true, d);
    return d.type;
}

void compile_char_value(Compilation& c) {
    ExprDesc d;
    compile_char_expression(c, d);
}

namespace {

// Removes the code of a constant evaluated only for its value, with any reference the
// evaluation recorded into it.
void discard_code_from(Compilation& c, int position) {
    const int end = c.code.position;
    if (end > position) {
        cancel_fixups(c.body_fixups, position - 1, end + 1);
        cancel_fixups(c.global_fixups, position - 1, end + 1);
    }
    set_position(c, position);
}

}  // namespace

std::int32_t constant_expression(Compilation& c) {
    const int position = c.code.position;
    const SourcePos first = current_pos(c);
    ExprDesc d;
    compile_numeric(c, d);
    if (!d.constant) {
        report_msg_at(c, first, Msg::ConstantExpressionExpected);
        d.value = 0;
    }
    discard_code_from(c, position);
    return d.value;
}

int constant_string_length(Compilation& c) {
    std::int32_t v = constant_expression(c);
    if (v < 0 || v > 255) report_msg_here(c, Msg::InvalidStringLength);
    return v;
}

int constant_string(Compilation& c, ExprDesc& d) {
    const SourcePos first = current_pos(c);
    compile_string_expression(c, d);
    if (!d.constant) report_msg_at(c, first, Msg::ConstantStringRequired);
    return d.size;
}

bool constant_string(Compilation& c, std::string& text) {
    const int position = c.code.position;
    ExprDesc d;
    constant_string(c, d);
    text = d.constant ? d.text : std::string();
    discard_code_from(c, position);
    return d.constant != 0;
}

// A condition is only tested against 0: a reduced comparison needs no 0 or 1.
void compile_condition(Compilation& c) {
    const SourcePos first = current_pos(c);
    ExprDesc d;
    compile_expression(c, d);
    if (!is_integer_class(d.type)) report_msg_at(c, first, Msg::NumericExpressionExpected);
    if (!c.expr.parsed) report_msg_at(c, first, Msg::ComparisonRequired);
}

std::string constant_text(const ExprDesc& d) {
    if (is_char_kind(d.type)) return std::string(1, static_cast<char>(d.value));
    if (d.type == 0) return {};
    return d.text.substr(0, static_cast<std::size_t>(d.size < 0 ? 0 : d.size));
}

}  // namespace kc32
