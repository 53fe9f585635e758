// Calls of built-in commands: the catalogue record decides how the call is compiled
// (ordinary, counted, configuration access, item list) and where a string result goes.
#include "codegen/calls.h"
#include "codegen/code_buffer.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"

namespace kc32 {

// Starts on the command's name and ends past the ")". The record's form picks the path, and the
// returned type is the record's own except for the configuration forms, which supply theirs.
int compile_builtin_call(Compilation& c, const BuiltinCommand& record) {
    // The marker belongs to the expression around the call. It is cleared for the arguments and
    // put back at the end, so that a temporary made inside is not taken for one a following "+"
    // may append to.
    const int marker = c.expr.temps.reserved;
    c.expr.temps.reserved = 0;
    // Has to precede next_token, since the message quotes the command's name from the current
    // token.
    if (record.hint != nullptr)
        report_msg_here(c, Msg::NotSupportedInWin32, {std::string_view(c.lex.current.text), std::string_view(record.hint)});
    next_token(c);
    expect_lparen(c);
    const BuiltinCommand* b = &record;
    // The result type is read only after this switch, so it comes from the variant that is really
    // called.
    if ((b->form & FORM_MASK) == FORM_NO_ARGS && c.lex.current.code != tok::RParen) b = &with_arguments_variant(*b);
    const int form = b->form & FORM_MASK;
    int result = b->result;
    switch (form) {
        case FORM_ORDINARY:
        case FORM_NO_ARGS:
            if (b->result == kTypeString) {
                // The temporary for the result is pushed first and so lies below the arguments on
                // the stack.
                reserve_string_temp(c, b->strlen);
                emit_push(c);
            }
            if (b->params != nullptr) {
                compile_arguments(c, b->name, b->optional, b->params);
                emit_builtin(c, b->opcode);
            } else {
                compile_counted(c, *b);
            }
            // From this opcode on the result is copied into the temporary pushed above, cut to the
            // record's length; for lower opcodes no copy is emitted.
            if (b->result == kTypeString && b->opcode >= kFirstCopiedResult) {
                emit_opcode(c, STSTR);
                emit_byte(c, b->strlen);
            }
            break;
        case FORM_QUERY:
        case FORM_TOGGLE:
        case FORM_SET: result = compile_config_command(c, form); break;
        case FORM_QUERY_INT:
        case FORM_QUERY_STR:
        case FORM_SET_INT:
        case FORM_SET_STR:
        case FORM_TOGGLE_INT: result = compile_indexed_config_command(c, form); break;
        case FORM_ITEM_LIST: compile_output_command(c, b->opcode); break;
        default: report_msg_here(c, Msg::SyntaxError); break;
    }
    expect_rparen(c);
    c.expr.temps.reserved = marker;
    return result;
}

void compile_counted(Compilation& c, const BuiltinCommand& b) {
    if (c.lex.current.code == tok::RParen) {
        emit_builtin(c, b.opcode);
        return;
    }
    if (!(b.form & FORM_COUNTED)) return;  // the caller's ")" reports the argument
    const int start = c.code.position;
    ExprDesc count;
    compile_numeric(c, count);
    int placeholder = -1;
    if (!count.constant) {
        // A count of 0 skips the repetition.
        emit_opcode(c, JFS);
        placeholder = c.code.position;
        emit_byte(c, 0);
    }
    emit_push(c);
    const int call_at = c.code.position;
    emit_builtin(c, b.opcode);
    const int call_length = c.code.position - call_at;
    emit_opcode(c, LOOP);
    // The distance counts from the operand byte itself. With a 2-byte call at 50, LOOP is at 52
    // and its operand at 53, and -3 leads back to 50.
    emit_byte(c, -1 - call_length);
    if (!count.constant) {
        // Also counted from the operand byte: a placeholder at 100 with the code ending at 107
        // gets 7.
        patch_byte(c, placeholder, c.code.position - placeholder);
        return;
    }
    // A small constant count is shorter written out.
    const int loop_length = c.code.position - start;
    // If the loop takes 7 bytes and a call 2, a count of 3 is written out in 6 bytes, while 4
    // would need 8 and keeps the loop. A constant 0 always lands here and leaves no code, which is
    // why it needs no JFS.
    if (count.value >= 0 && count.value < 256 && count.value * call_length < loop_length) {
        set_position(c, start);
        for (int i = 0; i < count.value; ++i) emit_builtin(c, b.opcode);
    }
}

namespace {

// The steps that format one item as text. `string_item` selects the string form.
void compile_item_format(Compilation& c, bool string_item) {
    if (c.lex.current.code != tok::Colon) {
        // A number must become text even without a width, so it is formatted with 0 in that place;
        // a string is usable as it is.
        if (!string_item) {
            emit_opcode(c, PUSHLONG);
            emit_opcode(c, LDLITZERO);
            emit_builtin(c, kBuiltinFormatInteger);
        }
        return;
    }
    next_token(c);
    emit_opcode(c, string_item ? PUSHSTRVAL : PUSHLONG);
    compile_numeric_value(c);  // the width
    if (c.lex.current.code == tok::Colon) {
        next_token(c);
        emit_push(c);
        compile_char_value(c);  // the fill character
        if (!string_item && c.lex.current.code == tok::Colon) {
            next_token(c);
            emit_push(c);
            compile_numeric_value(c);  // the radix
            // The operands unwind in reverse: the radix is used first, then POP brings back the
            // fill character, and the next POP the width for the final formatting call.
            emit_builtin(c, kBuiltinFormatRadix);
            emit_opcode(c, POP);
        }
        emit_builtin(c, kBuiltinFormatFill);
        emit_opcode(c, POP);
    }
    emit_builtin(c, string_item ? kBuiltinFormatString : kBuiltinFormatInteger);
}

}  // namespace

void compile_item_list(Compilation& c) {
    bool first = true;
    for (;;) {
        if (!first) emit_push(c);
        bool goes_on = false;
        if (c.lex.current.code == tok::Semicolon) {
            // A ";" stands for a blank; another item must follow it.
            emit_string_literal(c, 1, " ");
            next_token(c);
            goes_on = true;
        } else {
            ExprDesc item;
            compile_string_or_numeric(c, item);
            compile_item_format(c, is_string_class(item.type));
            if (c.lex.current.code == tok::Comma) {
                next_token(c);
                goes_on = true;
            } else if (c.lex.current.code == tok::Semicolon) {
                // The ";" is not consumed, so the next round turns it into the blank: a;b is
                // joined from a, " " and b.
                goes_on = true;
            }
        }
        if (!first) {
            emit_opcode(c, CATSTR);
            emit_byte(c, 255);
        }
        // A single item returns here without a temporary of its own.
        if (!goes_on) return;
        if (first) {
            // The first item is copied into a temporary the others are appended to.
            emit_push(c);
            reserve_string_temp(c, 255);
            // Puts the temporary below the item, the order STSTR needs: destination pushed, source
            // current.
            emit_opcode(c, SWAP);
            emit_opcode(c, STSTR);
            emit_byte(c, 255);
            first = false;
        }
    }
}

void compile_output_command(Compilation& c, int opcode) {
    if (opcode == kBuiltinWriteLine && c.lex.current.code != tok::RParen) {
        compile_item_list(c);
        emit_builtin(c, kBuiltinWrite);
        emit_builtin(c, kBuiltinWriteLine);
        return;
    }
    compile_item_list(c);
    // Opcode 0 makes no call and leaves the joined text as the value.
    if (opcode != 0) emit_builtin(c, opcode);
}

}  // namespace kc32
