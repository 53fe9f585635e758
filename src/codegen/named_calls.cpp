// Calls of procedures declared in the program (and imported from DLLs) and of menus.
#include <string>

#include "codegen/calls.h"
#include "codegen/code_buffer.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"

namespace kc32 {

namespace {

// A string result is copied into a fresh temporary whose address stays in the accumulator:
// the reservation marker stays set, so a concatenation appends to it. These are the steps
// before the arguments and after the closing parenthesis.
void open_string_result(Compilation& c, const Symbol& s) {
    if (s.type == kTypeString) {
        reserve_string_temp(c, 255);
        emit_push(c);
    }
}

void close_string_result(Compilation& c, const Symbol& s) {
    if (s.type == kTypeString) {
        emit_opcode(c, STSTR);
        emit_byte(c, 255);
    }
}

// A global Symbol that is neither a procedure nor a menu, called: reported with the name that
// was called (the current token is the first argument by then). Out of line, so that a call
// keeps no copy of the name.
[[gnu::noinline]] int compile_uncallable(Compilation& c, const Symbol& s) {
    const std::string name(c.lex.current.text);
    next_token(c);
    expect_lparen(c);
    open_string_result(c, s);
    report_msg_here(c, Msg::ProcedureOrMenuNotFound, {std::string_view(name)});
    expect_rparen(c);
    close_string_result(c, s);
    return s.type;
}

}  // namespace

int compile_named_call(Compilation& c, Symbol& s) {
    if (s.kind != kKindProcedure && s.kind != kKindMenu) return compile_uncallable(c, s);
    const bool placed = (s.flags & SYM_PLACED) != 0;
    next_token(c);
    expect_lparen(c);
    open_string_result(c, s);
    if (s.kind == kKindProcedure) {
        const ParamPair* params = s.params.empty() ? nullptr : s.params.data();
        if (s.flags & SYM_EXTERNAL) {
            emit_opcode(c, EXTBEGIN);
            compile_procedure_arguments(c, params);
            emit_opcode(c, CALLEXT);
            emit_word(c, s.address);
        } else {
            compile_procedure_arguments(c, params);
            emit_opcode(c, CALL);
            emit_reference_word(c, s, placed);
        }
    } else {
        if (c.lex.current.code == tok::RParen) {
            emit_opcode(c, CALLMENU);
        } else {
            ExprDesc d;
            compile_string_expression(c, d);
            emit_opcode(c, CALLMENUARG);
        }
        emit_reference_word(c, s, placed);
    }
    expect_rparen(c);
    close_string_result(c, s);
    return s.type;
}

}  // namespace kc32
