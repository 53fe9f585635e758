// Operands: literals, key literals, colours, parenthesised and unary expressions, names of
// variables, constants, procedures, menus and built-ins, and string slices.
#include <algorithm>
#include <string>

#include "codegen/calls.h"
#include "codegen/code_buffer.h"
#include "codegen/codegen_state.h"
#include "codegen/emit.h"
#include "codegen/expression_parts.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "codegen/operators.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/builtins.h"
#include "symbols/key_names.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

void compile_number(Compilation& c, ExprDesc& d) {
    d.value = c.lex.current.value;
    // A literal 0 or 1 counts as a truth value, any other number as an integer. The unary
    // operators +, - and ~ set the integer type again, so 1 is boolean but +1 is not.
    d.type = (d.value == 0 || d.value == 1) ? kTypeBool : kTypeInteger;
    d.size = 4;
    emit_literal(c, d.value);
    next_token(c);
}

void compile_string_literal(Compilation& c, ExprDesc& d) {
    const Token& t = c.lex.current;
    // A negative token length counts as 0, and a length beyond the stored text is cut to it, so
    // the reads below stay inside the text.
    const std::size_t length = std::min(static_cast<std::size_t>(std::max(t.length, 0)), t.text.size());
    if (c.gen.decl_context > kContextConfig && length == 1) {
        // In code a one-character literal is carried as its character code.
        d.type = kTypeCharCode;
        // Going through unsigned char keeps codes above 127 positive: the byte 0xE9 gives 233, not
        // -23.
        d.value = static_cast<unsigned char>(t.text[0]);
        d.size = 1;
        emit_literal(c, d.value);
    } else {
        d.type = kTypeString;
        d.text.assign(t.text, 0, length);
        d.size = static_cast<int>(length);
        emit_string_literal(c, d.size, d.text.data());
    }
    next_token(c);
}

// Emits nothing itself, because compile_key_literal has already written the literal. The value is
// narrowed to a signed 16-bit number, so a code with bit 15 set becomes negative.
void compile_key_operand(Compilation& c, ExprDesc& d) {
    const KeyCode key = compile_key_literal(c);
    d.value = static_cast<std::int16_t>(key);
    d.type = kTypeInteger;
    d.size = 4;
}

void compile_color_operand(Compilation& c, ExprDesc& d) {
    d.value = static_cast<std::int16_t>(compile_color(c));
    d.type = kTypeInteger;
    d.size = 4;
    emit_literal(c, d.value);
}

void compile_config_operand(Compilation& c, ExprDesc& d) {
    d.value = compile_config_index(c, c.lex.current.code);
    d.type = kTypeInteger;
    d.size = 4;
}

// A name that starts an operand.
[[gnu::noinline]] void compile_identifier(Compilation& c, ExprDesc& d) {
    Symbol* s = lookup_symbol(c, c.lex.current.text);
    if (s != nullptr) {
        if (s->kind == kKindProcedure || s->kind == kKindMenu) {
            d.type = compile_named_call(c, *s);
            d.constant = 0;
            d.size = d.type == kTypeString ? 255 : 4;
            return;
        }
        if (s->kind == kKindVariable) {
            compile_variable_operand(c, d, s);
            return;
        }
        report_msg_here(c, Msg::InvalidUseOfIdentifier, {std::string_view(c.lex.current.text)});
        return;
    }
    if (const BuiltinCommand* b = find_builtin_current(c)) {
        d.type = compile_builtin_call(c, *b);
        d.constant = 0;
        d.size = d.type == kTypeString ? b->strlen : (is_char_kind(d.type) ? 1 : 4);
        return;
    }
    report_undefined_symbol(c, c.lex.current.text);
    d.value = 0;
    next_token(c);
}

// s[i], s[i:n] or s[i..j] with the string's address in the accumulator and "[" current.
[[gnu::noinline]] void compile_slice(Compilation& c, ExprDesc& d, const Symbol& s) {
    const int marker = c.expr.temps.reserved;
    emit_push(c);
    next_token(c);
    ExprDesc start;
    compile_numeric(c, start);
    // s[i] is s[i:1]: the lexer hands back ":" and the number 1 before the "]".
    if (c.lex.current.code == tok::RBracket) start_replay(c, tok::Colon, ":");
    const int unknown_length = (s.type & kTypeHoldsReference) ? 255 : s.size;
    ExprDesc bound;
    int m = 0;
    if (c.lex.current.code == tok::Colon) {
        next_token(c);
        emit_push(c);
        compile_numeric(c, bound);
        emit_push(c);
        if (start.constant && bound.constant)
            m = (start.value > 0 && bound.value > 0) ? std::min(bound.value, 255) : 0;
        else
            m = unknown_length;
    } else if (c.lex.current.code == tok::DotDot) {
        next_token(c);
        emit_push(c);
        const int position = c.code.position;
        emit_push_again(c);  // the start's second copy, for the length j - i + 1
        compile_numeric(c, bound);
        if (start.constant && bound.constant) {
            // The end itself is pushed as the third value; the result is cut to m characters.
            set_position(c, position);
            emit_literal(c, bound.value);
            emit_push(c);
            m = (start.value > 0 && bound.value > 0)
                    ? static_cast<int>(std::clamp<std::int64_t>(std::int64_t{bound.value} - start.value + 1, 0, 255))
                    : 0;
        } else {
            emit_opcode(c, SUB);
            emit_opcode(c, NEG);
            emit_opcode(c, INC);
            emit_push(c);
            m = unknown_length;
        }
    } else {
        report_unexpected_token(c);
    }
    reserve_string_temp(c, m);
    emit_substring(c, m);
    expect_rbracket(c);
    c.expr.temps.reserved = marker;
    d.type = kTypeString;
    d.size = m;
    d.constant = 0;
}

}  // namespace

KeyCode compile_key_literal(Compilation& c) {
    read_key_name(c);  // the lexer delivers only the "<" (a key token at a line start)
    const Token& t = c.lex.current;
    const int line = t.line;
    const int column = t.column;
    const int file = t.file;
    KeyCode key = 0;
    if (compile_key(c, key) == 0) key = 0;
    emit_literal(c, key);
    // compile_key moves on by itself only after reporting an unknown key.
    if (c.lex.current.line == line && c.lex.current.column == column && c.lex.current.file == file) next_token(c);
    return key;
}

namespace {

// A named constant: its value, loaded as a literal.
[[gnu::noinline]] void compile_constant_operand(Compilation& c, ExprDesc& d, const Symbol& s) {
    next_token(c);
    d.constant = 1;
    d.value = s.value;
    d.size = s.size;
    if (s.type == kTypeString) {
        d.text = s.text;
        d.size = static_cast<int>(s.text.size());
    }
    emit_constant_value(c, s.type, s.value, s.text);
}

// A string variable (with a slice), an integer array element or, in system mode, an
// assignment inside the expression, the name just passed. False for the assignment, whose
// value needs no further test.
[[gnu::noinline]] bool compile_other_variable(Compilation& c, ExprDesc& d, Symbol& s) {
    if (s.type & kClassString) {
        if (s.type & kTypeHoldsReference)
            emit_load(c, s);
        else
            emit_address(c, s);
        if (c.lex.current.code == tok::LBracket) compile_slice(c, d, s);
        return true;
    }
    const bool array = c.system_mode && (s.type & 0x200);
    if (array) {
        emit_address(c, s);
        emit_push(c);
        expect_lbracket(c);
        compile_numeric_value(c);
        expect_rbracket(c);
        emit_opcode(c, INDEX);
        emit_word(c, s.count);
        emit_opcode(c, LDIND);
        d.size = 4;
    }
    if (c.system_mode && c.lex.current.code == tok::Equal) {
        // An assignment inside an expression; its value is the expression's value. A
        // plain variable is not read first: the assignment replaces its value.
        compile_assignment(c, true, s);
        d.type = s.type;
        return false;
    }
    if (!array) {
        emit_load(c, s);
        if (s.type & kTypeHoldsReference) emit_opcode(c, LDIND);
    }
    return true;
}

}  // namespace

void compile_variable_operand(Compilation& c, ExprDesc& d, Symbol* s) {
    s = follow_member(c, s);  // record.member
    if (s == nullptr || s->kind != kKindVariable) {
        report_msg_here(c, Msg::VariableNotFound, {std::string_view(c.lex.current.text)});
        return;
    }
    d.constant = 0;
    d.value = 0;
    d.text.clear();
    d.start = c.code.position;
    d.size = s->size;
    d.type = s->type;
    if (s->flags & SYM_CONSTANT) {
        compile_constant_operand(c, d, *s);
        return;
    }
    const SourcePos name_pos = current_pos(c);
    next_token(c);
    // The common case, an integer outside system mode, is a load; the others have their own
    // function.
    if (!(s->type & kClassString) && !c.system_mode) {
        emit_load(c, *s);
        if (s->type & kTypeHoldsReference) emit_opcode(c, LDIND);
    } else if (!compile_other_variable(c, d, *s)) {
        return;
    }
    if (!(s->flags & SYM_PLACED)) report_msg_at(c, name_pos, Msg::UsedBeforeInitialization, {std::string_view(s->name)});
}

// Chains such as - - x recurse through compile_primary, so the innermost operator is applied
// first. Constant operands are folded, others get an instruction after their code.
void compile_unary(Compilation& c, ExprDesc& d) {
    const int op = c.lex.current.code;
    const SourcePos op_pos = current_pos(c);
    next_token(c);
    compile_primary(c, d);
    if (!is_integer_class(d.type)) report_type_mismatch_at(c, op_pos);
    if (d.constant) {
        switch (op) {
            case tok::Tilde: d.value = ~d.value; d.type = kTypeInteger; break;
            case tok::Not: d.value = d.value == 0; d.type = kTypeBool; break;
            // Negating as unsigned avoids signed overflow: the lowest 32-bit value, -2147483648,
            // wraps round to itself.
            case tok::Minus: d.value = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(d.value)); d.type = kTypeInteger; break;
            case tok::Plus: d.type = kTypeInteger; break;
            default: report_internal(c, message_entry(Msg::InvalidUnaryModifier).text); return;
        }
        set_position(c, d.start);
        emit_literal(c, d.value);
        return;
    }
    make_truth(c, d);
    // A second ~ or - undoes the first, unless a jump lands between them.
    const bool may_cancel = !has_fixup_to(c.body_fixups, c.code.position);
    switch (op) {
        case tok::Plus: break;
        case tok::Tilde:
        case tok::Minus: {
            const int instruction = op == tok::Tilde ? BITNOT : NEG;
            if (may_cancel && last_opcode(c) == instruction)
                retract_last(c);
            else
                emit_opcode(c, instruction);
            // The result is a number, not a truth value: nothing may turn it into 0 or 1.
            d.type = kTypeInteger;
            d.truth = 0;
            break;
        }
        case tok::Not: emit_opcode(c, NOT); break;
        default: report_internal(c, message_entry(Msg::InvalidUnaryModifier).text); break;
    }
}

namespace {

// The operands other than names and numbers, out of line so that the common ones are taken
// with little to save and restore.
[[gnu::noinline]] void compile_other_operand(Compilation& c, ExprDesc& d, int code) {
    if (is_unary_operator(code)) {
        compile_unary(c, d);
        return;
    }
    switch (code) {
        case tok::LParen:
            next_token(c);
            compile_expression(c, d);
            expect_rparen(c);
            break;
        case tok::StringLit: compile_string_literal(c, d); break;
        case tok::Less:
        case tok::LessEqual:
        case tok::Key: compile_key_operand(c, d); break;
        case tok::Color: compile_color_operand(c, d); break;
        case tok::ChrSet: compile_set_constant(c, 0, d); break;
        case tok::TabSet: compile_set_constant(c, 1, d); break;
        case tok::CfgInt:
        case tok::CfgStr:
            if (!c.system_mode) {
                report_msg_here(c, Msg::UnknownOperand, {std::string_view(c.lex.current.text)});
                break;
            }
            compile_config_operand(c, d);
            break;
        case tok::Abs:
        case tok::Asc:
        case tok::Chr:
        case tok::Length:
        case tok::SizeOf:
        case tok::Str:
        case tok::Min:
        case tok::Max:
        case tok::Iif:
        case tok::KeyName:
        case tok::Defined: compile_builtin_form(c, d); break;
        default:
            report_msg_here(c, Msg::UnknownOperand, {std::string_view(c.lex.current.text)});
            d.value = 0;
            break;
    }
}

}  // namespace

void compile_primary(Compilation& c, ExprDesc& d) {
    if (++c.expr.depth > kMaxExpressionDepth) report_msg_here(c, Msg::ExpressionTooDeep);
    // A fresh descriptor, every field set; a string constant's text is emptied where it is,
    // not replaced.
    static_assert(sizeof(ExprDesc) == 6 * sizeof(std::int32_t) + sizeof(std::string), "a field is left out here");
    d.start = c.code.position;
    d.type = 0;
    d.truth = 0;
    d.constant = 1;
    d.size = 0;
    d.value = 0;
    d.text.clear();
    const int code = c.lex.current.code;
    static_assert(!is_unary_operator(tok::Identifier) && !is_unary_operator(tok::Number));
    if (code == tok::Identifier)
        compile_identifier(c, d);
    else if (code == tok::Number)
        compile_number(c, d);
    else
        compile_other_operand(c, d, code);
    --c.expr.depth;
}

}  // namespace kc32
