// The entry and exit sequence of every body: PARAMS and a FRAME placeholder at the entry,
// RET at the end, the frame size patched in once the body's locals and temporaries are
// known, and the FRAME instruction removed again when the frame is empty. A procedure body
// holds its FRAME back instead: the instruction is put in at the end when the frame is not
// empty, so a body that needs none never writes it nor takes it out again.
#include <algorithm>
#include <cstring>

#include "codegen/bodiless_frame.h"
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

// Takes the empty FRAME instruction at `at` out of the image: the rest of the body moves
// down, and every position recorded behind it moves with it.
void remove_frame_instruction(Compilation& c, int at) {
    remove_code(c, at, kFrameInstructionSize);
    shift_fixups(c, c.global_fixups, -kFrameInstructionSize, c.decl.entry);
    if (c.options.debug_info) debug_shift_lines(c, -kFrameInstructionSize, c.decl.entry);
}

// Puts the FRAME instruction of a held body in at `at`, with the frame's size: the rest of
// the body moves up, and every position recorded behind it moves with it. The body kept
// room for the instruction, so it fits.
void insert_frame_instruction(Compilation& c, int at, int frame_size) {
    CodeBuffer& b = c.code;
    std::uint8_t* const base = b.storage.get();
    std::memmove(base + at + kFrameInstructionSize, base + at, static_cast<std::size_t>(b.position - at));
    base[at] = static_cast<std::uint8_t>(FRAME);
    base[at + 1] = static_cast<std::uint8_t>(frame_size);
    base[at + 2] = static_cast<std::uint8_t>(frame_size >> 8);
    b.position += kFrameInstructionSize;
    if (b.last_instruction >= at) b.last_instruction += kFrameInstructionSize;
    // The body's references lie above its entry; its entry itself, where earlier calls aim,
    // stays.
    if (has_positions_above(c.global_fixups, c.decl.entry))
        shift_fixups(c, c.global_fixups, kFrameInstructionSize, c.decl.entry);
    if (c.options.debug_info) {
        // By position the line of the heading, at the entry, and the body's first line, at the
        // same place while FRAME is missing, cannot be told apart: the records made since the
        // body began move.
        DebugLineTable& t = c.debug_lines;
        for (std::size_t i = std::min(c.decl.frame_first_line, t.entries.size()); i < t.entries.size(); ++i) {
            DebugLine& d = t.entries[i];
            if (d.position < at) continue;
            d.position += kFrameInstructionSize;
            if (d.position > t.high) t.high = d.position;
        }
    }
}

}  // namespace

namespace {

// `end`, and the name after it when it stands on the same line. The check of the name is
// out of line: an `end` is mostly followed by the next declaration.
[[gnu::noinline]] void expect_end_name(Compilation& c, const std::string& name) {
    if (!names_equal(c.lex.current.text, name)) report_msg_here(c, Msg::IdentifierExpected, {name});
    next_token(c);
}

inline void read_end_of_body(Compilation& c, const std::string& name) {
    const int line = c.lex.current.line;
    const int file = c.lex.current.file;
    expect_keyword(c, tok::End);
    const Token& t = c.lex.current;
    if (t.code == tok::Identifier && t.line == line && t.file == file) expect_end_name(c, name);
}

}  // namespace

void expect_end_of_body(Compilation& c, const std::string& name) { read_end_of_body(c, name); }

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
    enter_body_state(c, param_size);
    c.decl.code_length = 0;
    clear_last_instruction(c);
    c.gen.body_length = 0;
}

}  // namespace

void begin_procedure(Compilation& c, int param_size) {
    open_frame(c, param_size);
    if (param_size != 0) {
        emit_opcode(c, PARAMS);
        emit_word(c, param_size);
    }
    // A procedure's heading is read at the top level (key definitions, menus and command maps
    // begin their bodies in their own context). While its FRAME is held, the image is three
    // bytes shorter, so every write that would not have fit behind the FRAME is refused at the
    // same token as before. Where even the FRAME would not fit, it is written now, so that the
    // image reports itself full there.
    if (c.gen.decl_context == kContextTopLevel && has_room(c.code, kFrameInstructionSize)) {
        c.decl.frame_held = true;
        c.decl.frame_first_line = c.debug_lines.entries.size();
        c.code.capacity -= kFrameInstructionSize;
        return;
    }
    emit_opcode(c, FRAME);
    emit_word(c, 0);
}

void end_procedure(Compilation& c, int return_type, const std::string& name) {
    DeclState& d = c.decl;
    if (c.gen.decl_context == kContextProcedure) {
        read_end_of_body(c, name);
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
    // A body without jumps or markers keeps its bytes as they are: what resolution does with
    // it, without the call.
    const int start = c.gen.body_start;
    if (c.body_fixups.records.empty() && c.diag.error_count == 0 && start >= 0 && start <= c.code.position)
        c.gen.body_length = c.code.position - start;
    else
        resolve_body_fixups(c);

    const int frame_at = d.entry + (d.param_size != 0 ? kFrameInstructionSize : 0);
    const int frame_size = d.local_size + c.expr.temps.peak;
    d.frame_size = frame_size;
    if (d.frame_held) {
        d.frame_held = false;
        c.code.capacity += kFrameInstructionSize;
        // The length resolution found counts the FRAME, as it does for a body that wrote it.
        if (c.diag.error_count == 0) c.gen.body_length += kFrameInstructionSize;
        if (frame_size == 0)
            clear_last_instruction(c);  // as taking the FRAME out leaves it
        else
            insert_frame_instruction(c, frame_at, frame_size);
    } else if (frame_size == 0) {
        remove_frame_instruction(c, frame_at);
    } else {
        patch_word(c, frame_at + 1, frame_size);
    }
    d.code_length = c.code.position - d.entry;
}

}  // namespace kc32
