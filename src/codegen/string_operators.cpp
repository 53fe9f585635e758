// Operators on strings and character codes: concatenation through a temporary, comparisons
// with their conversions, and `in` with its hidden slot.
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

bool is_comparison(int op) { return op >= tok::Greater && op <= tok::EqualEqual; }

// A character-code selector against a text that is not one character long: they are compared
// as strings, the selector made a one-character string.
bool char_selector_against_text(const ExprDesc& selector, const ExprDesc& v) {
    return is_char_kind(selector.type) && is_string_class(v.type) && !is_char_kind(v.type) && v.size != 1;
}

int string_instruction(int op) {
    switch (op) {
        case tok::Greater: return SGT;
        case tok::GreaterEqual: return SGE;
        case tok::LessEqual: return SLE;
        case tok::Less: return SLT;
        case tok::NotEqual: return SNE;
        default: return SEQ;
    }
}

// The right operand of a string operator: a single primary of the string class.
void compile_string_operand(Compilation& c, ExprDesc& right) {
    next_token(c);
    const SourcePos pos = current_pos(c);
    compile_primary(c, right);
    if (!is_string_class(right.type)) report_type_mismatch_at(c, pos);
}

// left + right + ...: the first operand is copied into a 255-character temporary (unless it
// already is a fresh one) and the others are appended; constants are joined at compile time.
void compile_concatenation(Compilation& c, ExprDesc& left) {
    while (c.lex.current.code == tok::Plus) {
        emit_push(c);
        // The area before this reservation, given back when the operation folds (nested
        // reservations of the operand may have replaced the one backup copy meanwhile).
        const TempArea before = c.expr.temps;
        bool reserved_here = false;
        if (c.expr.temps.reserved == 0) {
            reserve_string_temp(c, 255);
            emit_opcode(c, SWAP);
            emit_string_store(c, 255, left.type);
            emit_push(c);
            reserved_here = true;
        }
        ExprDesc right;
        compile_string_operand(c, right);
        if (left.constant && right.constant) {
            if (reserved_here) c.expr.temps = before;
            std::string joined = constant_text(left) + constant_text(right);
            left.text = std::move(joined);
            left.size = static_cast<int>(left.text.size());
            left.type = kTypeString;
            set_position(c, left.start);
            emit_string_literal(c, left.size, left.text.data());
            continue;
        }
        free_expr(left);
        free_expr(right);
        emit_string_append(c, right.type);
        left.constant = 0;
        left.type = kTypeString;
        left.size = 255;
    }
    left.type = kTypeString;
}

// The non-constant character code on the stack becomes a one-character string.
void char_on_stack_to_string(Compilation& c, const ExprDesc& left) {
    emit_opcode(c, SWAP);
    if (left.constant) {
        const char ch = static_cast<char>(left.value);
        emit_string_literal(c, 1, &ch);
    } else {
        emit_push(c);
        reserve_string_temp(c, 1);
        emit_opcode(c, SWAP);
        emit_string_store(c, 1, kTypeCharCode);
    }
    emit_opcode(c, SWAP);
}

void compile_string_comparison(Compilation& c, ExprDesc& left, int op) {
    emit_push(c);
    ExprDesc right;
    compile_string_operand(c, right);
    if (left.constant && right.constant) {
        set_position(c, left.start);
        // An operand in error (type 0) makes every comparison false.
        int result = (left.type == 0 || right.type == 0)
                         ? 0
                         : compare_texts(op, constant_text(left), constant_text(right));
        emit_literal(c, result);
        left.value = result;
    } else if (is_char_kind(left.type) && is_char_kind(right.type)) {
        emit_opcode(c, operator_instruction(op));
    } else {
        to_string(c, true, right);
        if (is_char_kind(left.type)) char_on_stack_to_string(c, left);
        emit_opcode(c, string_instruction(op));
    }
    free_expr(left);
    free_expr(right);
    left.text.clear();
    left.constant = 0;
    left.type = kTypeBool;
    left.size = 4;
}

}  // namespace

void compile_string_binary(Compilation& c, ExprDesc& left) {
    const int op = c.lex.current.code;
    if (!is_string_class(left.type)) report_type_mismatch(c);
    if (op == tok::Plus)
        compile_concatenation(c, left);
    else if (is_comparison(op))
        compile_string_comparison(c, left, op);
    else
        report_type_mismatch(c);
}

void selector_comparison(Compilation& c, bool swap, bool equality, ExprDesc& v, ExprDesc& s) {
    if (is_integer_class(s.type)) {
        if (swap) emit_opcode(c, SWAP);
        emit_opcode(c, equality ? EQ : LT);
        return;
    }
    if (is_char_kind(s.type) && is_string_class(v.type) && !is_char_kind(v.type) && v.size == 1) {
        to_char(c, true, v);
        if (swap) emit_opcode(c, SWAP);
        emit_opcode(c, equality ? EQ : LT);
        return;
    }
    if (char_selector_against_text(s, v)) {
        // The selector, a character code, becomes a one-character string. The swap that
        // brings it into the accumulator also reverses the operands, so an order comparison
        // swaps back unless the caller asked for them reversed.
        emit_opcode(c, SWAP);
        ExprDesc selector = s;
        selector.constant = 0;
        to_string(c, true, selector);
        if (!equality && !swap) emit_opcode(c, SWAP);
        emit_opcode(c, equality ? SEQ : SLT);
        return;
    } else if (is_char_kind(s.type)) {
        // Both character codes: compared as integers.
        if (swap) emit_opcode(c, SWAP);
        emit_opcode(c, equality ? EQ : LT);
        return;
    } else if (is_string_class(s.type)) {
        to_string(c, true, v);
    } else {
        return;
    }
    if (swap) emit_opcode(c, SWAP);
    emit_opcode(c, equality ? SEQ : SLT);
}

void compile_in(Compilation& c, ExprDesc& left) {
    make_truth(c, left);
    const HiddenSlot slot = reserve_hidden_slot(c);
    emit_store(c, slot.offset, false);
    emit_push(c);
    int miss = -1;
    int hit = -1;
    for (;;) {
        next_token(c);
        SourcePos pos = current_pos(c);
        ExprDesc v;
        compile_expression(c, v);
        if (type_class(left.type) != type_class(v.type)) report_type_mismatch_at(c, pos);
        if (c.lex.current.code == tok::DotDot) {
            // lo..hi: not (L < lo), then not (hi < L); a miss leaves the 0 of the first test.
            selector_comparison(c, false, false, v, left);
            emit_opcode(c, NOT);
            miss = emit_jump(c, false, miss, JF);
            next_token(c);
            pos = current_pos(c);
            ExprDesc hi;
            compile_expression(c, hi);
            if (type_class(left.type) != type_class(hi.type)) report_type_mismatch_at(c, pos);
            if (char_selector_against_text(left, hi)) {
                // hi < L as strings: the selector, loaded again, becomes a one-character string.
                emit_push(c);
                emit_load(c, slot.offset, false);
                ExprDesc selector = left;
                selector.constant = 0;
                to_string(c, true, selector);
                emit_opcode(c, SLT);
            } else {
                selector_comparison(c, false, false, hi, left);
                const int comparison = last_opcode(c);
                retract_last(c);
                emit_push(c);
                emit_load(c, slot.offset, false);
                emit_opcode(c, comparison);
            }
            emit_opcode(c, NOT);
            clear_last_instruction(c);
            place_fixups(context_fixups(c), miss, c.code.position);
            free_expr(hi);
        } else {
            selector_comparison(c, false, true, v, left);
        }
        free_expr(v);
        if (c.lex.current.code != tok::Comma) break;
        hit = emit_jump(c, true, hit, JT);
        emit_load(c, slot.offset, false);
        emit_push(c);
    }
    if (hit != -1) place_fixups(context_fixups(c), hit, c.code.position);
    release_hidden_slot(c, slot);
    free_expr(left);
    left.text.clear();
    left.type = kTypeBool;
    left.truth = 0;
    left.constant = 0;
    left.size = 4;
}

}  // namespace kc32
