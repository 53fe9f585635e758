// The statement loop and the statements that need no structure of their own: assignments
// and calls by name, labels, goto, break, continue, halt, return and iif.
#include "codegen/statements.h"

#include <string>

#include "codegen/calls.h"
#include "codegen/code_buffer.h"
#include "codegen/codegen_state.h"
#include "codegen/debug_lines.h"
#include "codegen/emit.h"
#include "codegen/expression_parts.h"
#include "codegen/expressions.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "codegen/jumps.h"
#include "codegen/labels.h"
#include "codegen/preprocessor.h"
#include "codegen/statement_parts.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/builtins.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Tokens that end a statement list wherever it is.
bool always_ends_statements(int code) {
    switch (code) {
        case tok::Dll:
        case tok::Else:
        case tok::When:
        case tok::EndDo:
        case tok::EndIf:
        case tok::Until:
        case tok::Binary:
        case tok::ElseIf:
        case tok::EndFor:
        case tok::EndCase:
        case tok::EndLoop:
        case tok::EndWhile:
        case tok::Otherwise:
        case tok::EndOfFile:
        case tok::RParen: return true;
        default: return false;
    }
}

// Tokens that start the next declaration after the statements of a key definition.
bool starts_declaration(int code) {
    switch (code) {
        case tok::Menu:
        case tok::Proc:
        case tok::Config:
        case tok::KeyDef:
        case tok::Public:
        case tok::String:
        case tok::DataDef:
        case tok::Forward:
        case tok::HelpDef:
        case tok::Integer:
        case tok::MenuBar:
        case tok::Constant:
        case tok::Protected:
        // Also the other declarations a key assignment can be followed by at top level.
        case tok::CmdMap:
        case tok::Register:
        case tok::Dollar:
        case tok::Key: return true;
        default: return false;
    }
}

// A statement that begins with a name: a label, a call, or an assignment.
void compile_identifier_statement(Compilation& c) {
    const bool marking = c.symbols.reference_marking;
    c.symbols.reference_marking = false;
    Symbol* s = lookup_symbol(c, c.lex.current.text);
    c.symbols.reference_marking = marking;

    if (s != nullptr && s->kind == kKindVariable) {
        // Writing through a by-reference parameter is a use of it.
        if (s->type & kTypeByReference) s->flags |= SYM_REFERENCED;
        compile_assignment_to(c, s);
        return;
    }
    if (s != nullptr) {
        // The current token is still the name: it is read from there before the next one.
        switch (s->kind) {
            case kKindLabel:
                define_label(c, current_pos(c), c.lex.current.text);
                next_token(c);
                expect_token(c, tok::Colon);
                return;
            case kKindProcedure:
            case kKindMenu:
                s->flags |= SYM_REFERENCED;
                compile_named_call(c, *s);
                return;
            default:
                report_msg_here(c, Msg::InvalidUseOfIdentifier, {std::string_view(c.lex.current.text)});
                next_token(c);
                return;
        }
    }
    const std::string name = c.lex.current.text;
    const SourcePos at = current_pos(c);
    if (const BuiltinCommand* b = find_builtin_current(c)) {
        compile_builtin_call(c, *b);
        return;
    }
    next_token(c);
    if (c.lex.current.code == tok::Colon) {
        define_label(c, at, name);
        next_token(c);
        return;
    }
    report_undefined_symbol_at(c, at, name);
}

void compile_goto_statement(Compilation& c) {
    next_token(c);
    if (c.lex.current.code == tok::Identifier)
        compile_goto(c, JMP);
    else
        expect_identifier(c, "label");
    c.gen.exit_seen = true;
}

void compile_break(Compilation& c) {
    if (c.body_fixups.break_key == 0)
        report_msg_here(c, Msg::BreakOutsideLoop);
    else
        emit_jump(c, false, c.body_fixups.break_key, JMP);
    next_token(c);
    c.gen.exit_seen = true;
}

// continue shares break's message; it does not count as leaving a `loop`.
void compile_continue(Compilation& c) {
    if (c.body_fixups.continue_key == 0)
        report_msg_here(c, Msg::BreakOutsideLoop);
    else
        emit_jump(c, false, c.body_fixups.continue_key, JMP);
    next_token(c);
}

void compile_halt(Compilation& c) {
    next_token(c);
    emit_opcode(c, HALT);
    c.gen.exit_seen = true;
}

// return(value); in system mode return(value, statements) runs the statements after the
// value is computed and before the procedure returns it.
void compile_return(Compilation& c) {
    c.gen.no_fusion = true;
    next_token(c);
    expect_lparen(c);
    const Symbol* p = c.decl.procedure;
    const int type = (p != nullptr && c.gen.decl_context == kContextProcedure) ? p->type : kTypeNone;
    if (type == kTypeInteger) {
        compile_numeric_value(c);
    } else if (type == kTypeString) {
        ExprDesc d;
        compile_string_expression(c, d);
        free_expr(d);
    }
    if (c.system_mode && c.lex.current.code == tok::Comma) {
        next_token(c);
        emit_push(c);
        compile_statements(c);
        emit_opcode(c, POP);
    }
    expect_rparen(c);
    c.gen.no_fusion = false;
    emit_opcode(c, RET);
    c.gen.exit_seen = true;
}

// iif used for its side effects; the value is left unused.
void compile_iif_statement(Compilation& c) {
    ExprDesc d;
    compile_builtin_form(c, d);
    free_expr(d);
}

void compile_statement(Compilation& c) {
    switch (c.lex.current.code) {
        case tok::Identifier: compile_identifier_statement(c); break;
        case tok::Do: compile_do(c); break;
        case tok::If: compile_if(c); break;
        case tok::For: compile_for(c); break;
        case tok::Iif: compile_iif_statement(c); break;
        case tok::Case: compile_case(c); break;
        case tok::Goto: compile_goto_statement(c); break;
        case tok::Halt: compile_halt(c); break;
        case tok::Loop: compile_loop(c); break;
        case tok::Break: compile_break(c); break;
        case tok::While: compile_while(c); break;
        case tok::Repeat: compile_repeat(c); break;
        case tok::Return: compile_return(c); break;
        case tok::Continue: compile_continue(c); break;
        case tok::Hash: compile_directive(c); break;
        default:
            report_unexpected_token(c);
            next_token(c);  // reached only for reports that let the run go on
            break;
    }
}

}  // namespace

bool at_statement_terminator(const Compilation& c) {
    const int code = c.lex.current.code;
    if (always_ends_statements(code)) return true;
    const int context = c.gen.decl_context;
    if (code == tok::End)
        return context == kContextProcedure || context == kContextKeyDef || context == kContextCmdMap;
    if (context == kContextKeyDef) return starts_declaration(code);
    if (context == kContextCmdMap) return code == tok::LBracket;
    return false;
}

void compile_statements(Compilation& c) {
    if (c.gen.statement_depth >= kMaxStatementDepth) report_msg_here(c, Msg::StatementsTooDeep);
    ++c.gen.statement_depth;
    while (!at_statement_terminator(c)) {
        begin_statement_temps(c);
        const int code = c.lex.current.code;
        if (c.options.debug_info && code != tok::Loop && code != tok::Repeat)
            debug_record_line(c, c.code.position, c.lex.current.line);
        compile_statement(c);
    }
    --c.gen.statement_depth;
}

void compile_command(Compilation& c) {
    // Any global Symbol is compiled as a call; one that is neither procedure nor menu is
    // refused there ("Procedure or Menu ... not found").
    if (Symbol* s = find_symbol(c, c.symbols.global, c.lex.current.text)) {
        compile_named_call(c, *s);
        return;
    }
    if (const BuiltinCommand* b = find_builtin_current(c)) {
        compile_builtin_call(c, *b);
        return;
    }
    report_undefined_symbol(c, c.lex.current.text);
    next_token(c);
}

void place_here(Compilation& c, int key) { place_fixups(context_fixups(c), key, c.code.position); }

}  // namespace kc32
