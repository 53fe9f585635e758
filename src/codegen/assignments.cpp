// Assignments: to integer and string variables, to indexed parts of strings (s[i], s[i:n],
// s[i..j]), to integer array elements and through by-reference parameters.
#include <string>

#include "codegen/code_buffer.h"
#include "codegen/declarations.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/instructions.h"
#include "codegen/statements.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// The part of a string target after "[": start, then the length (":" form), one
// character ("]" form) or start - end - 1 (".." form), each pushed, and the "]".
void compile_string_index(Compilation& c) {
    next_token(c);
    compile_numeric_value(c);
    emit_push(c);
    switch (c.lex.current.code) {
        case tok::Colon:
            next_token(c);
            compile_numeric_value(c);
            break;
        case tok::RBracket:
            emit_opcode(c, LDLITONE);
            break;
        case tok::DotDot:
            next_token(c);
            emit_push_again(c);  // the start's second copy, for the length
            compile_numeric_value(c);
            emit_opcode(c, SUB);
            emit_opcode(c, DEC);
            break;
        default:
            report_unexpected_token(c);
            break;
    }
    emit_push(c);
    expect_rbracket(c);
}

// The element of an integer array: its address pushed.
void compile_array_index(Compilation& c, const Symbol& p) {
    emit_address(c, p);
    emit_push(c);
    expect_lbracket(c);
    compile_numeric_value(c);
    expect_rbracket(c);
    emit_opcode(c, INDEX);
    emit_word(c, 4 * p.count);
    emit_push(c);
}

// An assignment to a named constant is refused; the rest is compiled against a stand-in so
// that the constant stays as it was.
[[gnu::noinline]] void compile_assignment_to_constant(Compilation& c, const Symbol& constant) {
    report_msg_here(c, Msg::ConstantNotAllowed);
    next_token(c);
    Symbol stand_in;
    stand_in.kind = kKindVariable;
    stand_in.type = is_string_class(constant.type) ? kTypeString : kTypeInteger;
    stand_in.size = 255;
    stand_in.address = -4;
    compile_assignment(c, true, stand_in);
}

}  // namespace

void check_same_class(Compilation& c, SourcePos pos, int expected, int actual) {
    if (type_class(expected) != type_class(actual)) report_type_mismatch_at(c, pos);
}

namespace {

// The "=" and what comes before the value: the indexed part of the target after "[" and the
// destination pushed (an array element's address already is). True for an indexed string.
[[gnu::noinline]] bool compile_destination(Compilation& c, bool index_allowed, const Symbol& p, SourcePos at) {
    bool indexed = false;
    if (index_allowed && c.lex.current.code == tok::LBracket) {
        if (p.type & kClassString) {
            compile_string_index(c);
            indexed = true;
        } else if (p.type & kTypeArray) {
            compile_array_index(c, p);
        }
    }
    expect_equal(c);

    if ((p.type & kTypeByReference) && !(p.type & kTypeArray)) {
        emit_load(c, p);
        emit_push(c);
    } else if (p.type & kClassString) {
        if (p.type & kTypeHoldsReference) {
            report_msg_at(c, at, Msg::ReassignConstantString);
        } else {
            emit_address(c, p);
            emit_push(c);
        }
    }
    return indexed;
}

// The store of the value into any target but a plain integer variable.
void store_assigned_value(Compilation& c, const Symbol& p, ExprDesc& r, bool indexed) {
    switch (p.type & (kTypeByReference | 0x30)) {
        case kClassString:
            if (indexed) {
                if (is_char_kind(r.type)) to_string(c, true, r);
                emit_substring_store(c, p.size);
            } else {
                emit_string_store(c, p.size, r.type);
            }
            break;
        case kTypeByReference | kClassInteger:
            emit_opcode(c, STIND);
            break;
        case kTypeByReference | kClassString:
            if (indexed && is_char_kind(r.type)) to_string(c, true, r);
            emit_push(c);
            emit_load_at(c, p, -4);  // the maximum length kept below the reference
            if (indexed)
                emit_ref_substring_store(c);
            else
                emit_ref_string_store(c, r.type);
            break;
        default:
            report_internal(c, message_entry(Msg::InvalidAssignment).text);
            break;
    }
}

}  // namespace

void compile_assignment(Compilation& c, bool index_allowed, Symbol& p) {
    const bool no_fusion = c.gen.no_fusion;
    c.gen.no_fusion = true;
    const SourcePos at = current_pos(c);

    // A plain integer variable has nothing before its "=" and is stored by its address.
    bool indexed = false;
    if ((index_allowed && c.lex.current.code == tok::LBracket) || (p.type & (kTypeByReference | kClassString)))
        indexed = compile_destination(c, index_allowed, p, at);
    else
        expect_equal(c);

    ExprDesc r;
    compile_expression(c, r);
    make_truth(c, r);

    if ((p.type & (kTypeByReference | 0x30)) == kClassInteger)
        emit_store(c, p);
    else
        store_assigned_value(c, p, r, indexed);
    check_same_class(c, at, p.type, r.type);
    free_expr(r);

    p.flags |= kInitialisedFlags;
    c.gen.no_fusion = no_fusion;
    c.expr.parsed = false;
}

Symbol* compile_assignment_statement(Compilation& c) {
    const bool marking = c.symbols.reference_marking;
    c.symbols.reference_marking = false;
    Symbol* named = lookup_symbol(c, c.lex.current.text);
    c.symbols.reference_marking = marking;
    return compile_assignment_to(c, named);
}

Symbol* compile_assignment_to(Compilation& c, Symbol* named) {
    Symbol* s = named;
    if (s != nullptr && s->type == kTypeRecord) {  // record.member, found without marking it used
        const bool marking = c.symbols.reference_marking;
        c.symbols.reference_marking = false;
        s = follow_record_member(c, named);
        c.symbols.reference_marking = marking;
    }
    if (s == nullptr || s->kind != kKindVariable) {
        report_msg_here(c, Msg::VariableNotFound, {std::string_view(c.lex.current.text)});
        next_token(c);
        return nullptr;
    }
    if (s->flags & SYM_CONSTANT) {
        compile_assignment_to_constant(c, *s);
        return s;
    }
    next_token(c);
    compile_assignment(c, true, *s);
    return s;
}

}  // namespace kc32
