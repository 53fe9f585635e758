// The entry and exit sequence of every body: PARAMS and a FRAME placeholder at the entry,
// RET at the end, the frame size patched in once the body's locals and temporaries are
// known, and the FRAME instruction removed again when the frame is empty.
#include "codegen/code_buffer.h"
#include "codegen/debug_lines.h"
#include "codegen/declarations.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Bytes of a FRAME or PARAMS instruction with its 16-bit operand.
constexpr int kFrameInstructionSize = 3;

// Takes the empty FRAME instruction at `at` out of the image: the rest of the body moves
// down, and every position recorded behind it moves with it.
void remove_frame_instruction(Compilation& c, int at) {
    remove_code(c, at, kFrameInstructionSize);
    shift_fixups(c, c.global_fixups, -kFrameInstructionSize, c.decl.entry);
    if (c.options.debug_info) debug_shift_lines(c, -kFrameInstructionSize, c.decl.entry);
}

}  // namespace

void expect_end_of_body(Compilation& c, const std::string& name) {
    const int line = c.lex.current.line;
    const int file = c.lex.current.file;
    expect_keyword(c, tok::End);
    const Token& t = c.lex.current;
    if (t.code != tok::Identifier || t.line != line || t.file != file) return;
    if (!names_equal(t.text, name)) report_msg_here(c, Msg::IdentifierExpected, {name});
    next_token(c);
}

int reserve_local(Compilation& c, int size) {
    const long long total = static_cast<long long>(c.decl.local_size) + size;
    if (total > kMaxLocalSize) {
        report_msg_here(c, Msg::LocalDataTooLarge);
        // Where the report returns, the size stays just past the limit instead of wrapping.
        c.decl.local_size = kMaxLocalSize + 1;
        return c.decl.local_size;
    }
    c.decl.local_size = static_cast<int>(total);
    return c.decl.local_size;
}

namespace {

// The state of a new body at the current position, before its entry sequence is written.
void open_frame(Compilation& c, int param_size) {
    DeclState& d = c.decl;
    c.driver.code_produced = true;  // the publics list gets its "++main++" entry
    d.entry = c.code.position;
    d.begin = SourcePos{c.lex.current.column, c.lex.current.line, c.lex.current.file};
    d.local_size = 0;
    begin_body_temps(c);
    d.code_length = 0;
    d.param_size = param_size;
    clear_last_instruction(c);
    reset_fixup_table(c.body_fixups);
    if (c.options.debug_info) debug_begin_body(c);
    c.gen.body_start = d.entry;
    c.gen.body_length = 0;
}

}  // namespace

void begin_procedure(Compilation& c, int param_size) {
    open_frame(c, param_size);
    if (param_size != 0) {
        emit_opcode(c, PARAMS);
        emit_word(c, param_size);
    }
    emit_opcode(c, FRAME);
    emit_word(c, 0);
}

void end_procedure(Compilation& c, int return_type, const std::string& name) {
    DeclState& d = c.decl;
    if (c.gen.decl_context == kContextProcedure) {
        expect_end_of_body(c, name);
        if (return_type != kTypeNone &&
            (last_opcode(c) != RET || has_fixup_to(c.body_fixups, c.code.position))) {
            report_msg_here(c, Msg::ReturnValueExpected);
            // The final return still hands back a string.
            if (return_type == kTypeString) emit_string_literal(c, 0, nullptr);
        }
    }
    if (last_opcode(c) == RET)
        shift_fixups(c, c.body_fixups, -1, c.code.position - 1);  // jumps to the end land on it
    else
        emit_opcode(c, RET);

    close_scope(c, false);
    resolve_body_fixups(c);

    const int frame_at = d.entry + (d.param_size != 0 ? kFrameInstructionSize : 0);
    const int frame_size = d.local_size + c.expr.temps.peak;
    d.frame_size = frame_size;
    if (frame_size == 0)
        remove_frame_instruction(c, frame_at);
    else
        patch_word(c, frame_at + 1, frame_size);
    d.code_length = c.code.position - d.entry;
}

}  // namespace kc32
