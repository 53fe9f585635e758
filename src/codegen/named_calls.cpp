// Calls of procedures declared in the program (and imported from DLLs) and of menus.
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

int compile_named_call(Compilation& c, Symbol& s) {
    const bool placed = (s.flags & SYM_PLACED) != 0;
    // The name is kept only for the report that neither a procedure nor a menu is called.
    std::string name;
    if (s.kind != kKindProcedure && s.kind != kKindMenu) name = c.lex.current.text;
    next_token(c);
    expect_lparen(c);
    // A string result is copied into a fresh temporary whose address stays in the
    // accumulator: the reservation marker stays set, so a concatenation appends to it.
    if (s.type == kTypeString) {
        reserve_string_temp(c, 255);
        emit_push(c);
    }
    const ParamPair* params = s.params.empty() ? nullptr : s.params.data();
    if (s.kind == kKindProcedure) {
        if (s.flags & SYM_EXTERNAL) {
            emit_opcode(c, EXTBEGIN);
            compile_arguments(c, "", 0, params);
            emit_opcode(c, CALLEXT);
            emit_word(c, s.address);
        } else {
            compile_arguments(c, "", 0, params);
            emit_opcode(c, CALL);
            emit_reference_word(c, s, placed);
        }
    } else if (s.kind == kKindMenu) {
        if (c.lex.current.code == tok::RParen) {
            emit_opcode(c, CALLMENU);
        } else {
            ExprDesc d;
            compile_string_expression(c, d);
            emit_opcode(c, CALLMENUARG);
        }
        emit_reference_word(c, s, placed);
    } else {
        report_msg_here(c, Msg::ProcedureOrMenuNotFound, {std::string_view(name)});
    }
    expect_rparen(c);
    if (s.type == kTypeString) {
        emit_opcode(c, STSTR);
        emit_byte(c, 255);
    }
    return s.type;
}

}  // namespace kc32
