// The operands written with reserved words: abs, asc, chr, length, sizeof, str, min, max,
// iif, keyname and defined.
#include "codegen/code_buffer.h"
#include "codegen/codegen_state.h"
#include "codegen/emit.h"
#include "codegen/expression_parts.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "codegen/jumps.h"
#include "compilation.h"
#include "diagnostics/number_text.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/numbers.h"
#include "frontend/tokens.h"
#include "symbols/key_names.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Instruction numbers of the built-ins these forms call.
constexpr int kBuiltinStr = 780;
constexpr int kBuiltinKeyName = 833;

void compile_abs(Compilation& c, ExprDesc& d) {
    next_token(c);
    SourcePos first;
    compile_paren_expression(c, d, &first);
    if (is_string_class(d.type)) report_type_mismatch_at(c, first);
    make_truth(c, d);
    if (d.constant && d.value < 0) {
        // Negated as unsigned, because -2147483648 has no positive counterpart and negating it as
        // signed would overflow; it keeps its value.
        d.value = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(d.value));
        d.type = kTypeInteger;
        emit_literal(c, d.value);
        return;
    }
    emit_opcode(c, ABS);
}

// Emits no conversion: the number already is the character code, and only its type changes. The
// range 0 to 255 is checked for constants alone.
void compile_chr(Compilation& c, ExprDesc& d) {
    next_token(c);
    SourcePos first;
    compile_paren_expression(c, d, &first);
    if (is_string_class(d.type)) report_type_mismatch_at(c, first);
    make_truth(c, d);
    if (d.constant && (d.value < 0 || d.value > 255)) report_msg_at(c, first, Msg::ConstantOutOfRange);
    d.type = kTypeCharCode;
    d.size = 1;
}

void compile_asc(Compilation& c, ExprDesc& d) {
    next_token(c);
    SourcePos first;
    compile_paren_expression(c, d, &first);
    if (!is_string_class(d.type)) report_type_mismatch_at(c, first);
    // An empty literal has no first character to convert.
    if (d.constant && d.size == 0) report_msg_at(c, first, Msg::SyntaxError);
    to_char(c, true, d);
    d.type = kTypeInteger;
    d.size = 4;
}

void compile_length(Compilation& c, ExprDesc& d) {
    next_token(c);
    SourcePos first;
    compile_paren_expression(c, d, &first);
    if (!is_string_class(d.type)) report_type_mismatch_at(c, first);
    if (type_kind(d.type) == kTypeString) {
        if (d.constant) {
            // The size is taken before free_expr gives the descriptor's text back, and going back
            // to the start drops the string's own code, so that only the number remains.
            d.value = d.size;
            free_expr(d);
            set_position(c, d.start);
            emit_literal(c, d.value);
        } else {
            emit_opcode(c, STRLEN);
        }
    } else {
        // A single character always has length 1. The code of a constant is dropped, but that of a
        // run-time expression stays, so whatever it calls is still carried out before the 1 is
        // loaded.
        if (d.constant) set_position(c, d.start);
        d.value = 1;
        emit_literal(c, 1);
    }
    d.type = kTypeInteger;
    d.size = 4;
}

void compile_sizeof(Compilation& c, ExprDesc& d) {
    next_token(c);
    expect_lparen(c);
    const bool marking = c.symbols.reference_marking;
    // Asking for a size is not a use of the variable, so the lookup must not mark it as
    // referenced. The former setting comes back once the name is resolved.
    c.symbols.reference_marking = false;
    d.constant = 1;
    d.type = kTypeInteger;
    d.value = 0;
    d.size = 4;
    if (c.lex.current.code == tok::Identifier) {
        const std::string name = c.lex.current.text;
        const Symbol* s = lookup_qualified(c, true);
        if (s == nullptr) {
            report_msg_here(c, Msg::NotYetDeclared, {std::string_view(name)});
        } else if (s->kind == kKindMenu) {
            // The size is read from the menu's own bytes in the image, the one at offset 3, so the
            // menu has to be placed already. A negative answer from code_byte_at counts as 0.
            if (s->flags & SYM_PLACED)
                d.value = std::max(code_byte_at(c, s->address + 3), 0);
            else
                report_msg_here(c, Msg::NotYetDeclared, {std::string_view(name)});
        } else if (s->kind == kKindVariable && is_string_class(s->type)) {
            if (s->type == kTypeString) {
                d.value = s->size;
            } else if (s->type == 0xC28) {
                // A var string parameter: its maximum length is passed below its address.
                d.constant = 0;
                // The load is emitted here already; with `constant` cleared, the literal at the
                // end is left out.
                emit_load_at(c, *s, -4);
            } else {
                report_msg_here(c, Msg::SizeOfNotKnown, {std::string_view(name)});
            }
        } else if (s->kind == kKindVariable) {
            if (s->type & 0x200)
                d.value = s->count;
            else
                report_msg_here(c, Msg::SizeOfNotKnown, {std::string_view(name)});
        } else {
            c.lex.current.code = tok::Invalid;  // so that the name is refused below
        }
    }
    c.symbols.reference_marking = marking;
    // The name is consumed only here, after the branches above have used it for their messages.
    expect_identifier(c, "Variable or Menu");
    expect_rparen(c);
    if (d.constant) emit_literal(c, d.value);
}

// The run-time form pushes the destination, then the value as a long, then the base as a word. All
// of that is emitted before it is known whether both operands are constant.
void compile_str(Compilation& c, ExprDesc& d) {
    next_token(c);
    expect_lparen(c);
    const TempArea before = c.expr.temps;  // given back when the conversion folds
    reserve_string_temp(c, 255);
    emit_push(c);
    ExprDesc value;
    compile_numeric(c, value);
    emit_opcode(c, PUSHLONG);
    ExprDesc base;
    if (c.lex.current.code == tok::Comma) {
        next_token(c);
        compile_numeric(c, base);
    } else {
        // The 10 serves only the folding below; the run-time call is given 0 as its base.
        base.constant = 1;
        base.value = 10;
        emit_opcode(c, LDLITZERO);
    }
    expect_rparen(c);
    d.type = kTypeString;
    if (value.constant && base.constant) {
        c.expr.temps = before;
        d.text = number_to_text(value.value, base.value);
        d.size = static_cast<int>(d.text.size());
        d.constant = 1;
        // Folding goes back to the start of the operand, which drops the reservation and pushes,
        // and leaves a single literal: str(12) becomes a string of size 2. The temporaries must be
        // restored as well, since the code that reserved one is gone.
        set_position(c, d.start);
        emit_string_literal(c, d.size, d.text.data());
        return;
    }
    emit_opcode(c, PUSHINT);
    emit_builtin(c, kBuiltinStr);
    d.constant = 0;
    d.size = 255;
}

void compile_min_max(Compilation& c, ExprDesc& d) {
    // The word has to be read before next_token replaces it. The result is not folded, even for
    // two constants.
    const int instruction = c.lex.current.code == tok::Min ? MIN : MAX;
    next_token(c);
    expect_lparen(c);
    compile_numeric_value(c);
    expect_comma(c);
    emit_push(c);
    compile_numeric_value(c);
    emit_opcode(c, instruction);
    expect_rparen(c);
    d.type = kTypeInteger;
    d.size = 4;
    d.constant = 0;
}

// iif(condition, a, b): the value of a when the condition holds, else that of b.
void compile_iif(Compilation& c, ExprDesc& d) {
    // The value is one of two places: a literal in the code, a variable, or a temporary of
    // any size a branch made. It is never a fresh 255-character temporary that a following
    // "+" may append to in place, so the reservation marker is left as the iif found it.
    const int marker = c.expr.temps.reserved;
    const bool no_fusion = c.gen.no_fusion;
    // The condition may be fused with the jump that follows it; the two branches may not. The
    // caller's setting returns at the end.
    c.gen.no_fusion = false;
    next_token(c);
    expect_lparen(c);
    compile_condition(c);
    const int otherwise = emit_jump(c, true, -1, JF);
    c.gen.no_fusion = true;
    expect_comma(c);
    ExprDesc a;
    compile_expression(c, a);
    make_truth(c, a);
    // Both branches must leave the same kind of value, since the code after them cannot tell which
    // one ran. A character is therefore made a string, even when the other branch is a character
    // too.
    to_string(c, true, a);
    const int done = emit_jump(c, false, -1, JMP);
    // The false jump lands just behind the JMP that ends the first branch, where the code of b
    // begins.
    place_fixups(context_fixups(c), otherwise, c.code.position);
    expect_comma(c);
    const SourcePos b_pos = current_pos(c);
    ExprDesc b;
    compile_expression(c, b);
    make_truth(c, b);
    to_string(c, true, b);
    place_fixups(context_fixups(c), done, c.code.position);
    expect_rparen(c);
    if (type_class(a.type) != type_class(b.type)) report_type_mismatch_at(c, b_pos);
    c.gen.no_fusion = no_fusion;
    c.expr.temps.reserved = marker;
    // The last instruction emitted belongs to b alone. Joining later code to it would leave the
    // path through a without that code.
    clear_last_instruction(c);
    d.type = a.type;
    // Room for the longer branch: sizes 3 and 10 give 10.
    d.size = std::max(a.size, b.size);
    d.constant = 0;
}

void compile_keyname(Compilation& c, ExprDesc& d) {
    next_token(c);
    expect_lparen(c);
    const int position = c.code.position;
    ExprDesc key;
    compile_numeric(c, key);
    if (key.constant) {
        // Drops the code of the key number, since the name replaces it.
        set_position(c, position);
        std::string name;
        // Key 0 is not looked up and yields an empty name.
        if (key.value != 0) key_name(static_cast<KeyCode>(key.value), name);
        // Only reports a missing ")". One that is there is not consumed, because its token is
        // rewritten below.
        if (c.lex.current.code != tok::RParen) expect_rparen(c);
        // The name stands in for the ")" and is read as a string literal, which moves on.
        Token& t = c.lex.current;
        t.code = tok::StringLit;
        t.text = name;
        t.length = static_cast<int>(name.size());
        compile_primary(c, d);
        return;
    }
    // The key goes below the destination here, the reverse of compile_str; kBuiltinKeyName takes
    // its operands in this order.
    emit_opcode(c, PUSHINT);
    reserve_string_temp(c, 255);
    emit_push(c);
    emit_builtin(c, kBuiltinKeyName);
    expect_rparen(c);
    d.type = kTypeString;
    d.size = 255;
    d.constant = 0;
}

void compile_defined(Compilation& c, ExprDesc& d) {
    next_token(c);
    expect_lparen(c);
    // An unknown name is no error but the answer 0. The token's text is looked up whatever its
    // kind.
    d.value = lookup_symbol(c, c.lex.current.text) != nullptr ? 1 : 0;
    next_token(c);
    expect_rparen(c);
    d.type = kTypeInteger;
    d.size = 4;
    d.constant = 1;
    emit_literal(c, d.value);
}

}  // namespace

// Starts on the reserved word, which each form steps over itself, and fills `d` with type, size
// and constancy. The caller must have set d.start, because str goes back to it when it folds.
void compile_builtin_form(Compilation& c, ExprDesc& d) {
    switch (c.lex.current.code) {
        case tok::Abs: compile_abs(c, d); break;
        case tok::Chr: compile_chr(c, d); break;
        case tok::Asc: compile_asc(c, d); break;
        case tok::Length: compile_length(c, d); break;
        case tok::SizeOf: compile_sizeof(c, d); break;
        case tok::Str: compile_str(c, d); break;
        case tok::Min:
        case tok::Max: compile_min_max(c, d); break;
        case tok::Iif: compile_iif(c, d); break;
        case tok::KeyName: compile_keyname(c, d); break;
        case tok::Defined: compile_defined(c, d); break;
        default: report_msg_here(c, Msg::UnknownOperand, {std::string_view(c.lex.current.text)}); break;
    }
}

}  // namespace kc32
