// The state a body's entry sets, and the state a forward heading leaves: what begin_procedure
// and end_procedure leave around a body without statements, set at once and without writing
// the entry and exit sequence. Inline in the forward heading's compiler and in a body's entry.
#pragma once

#include "codegen/debug_lines.h"
#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "codegen/fixups.h"
#include "compilation.h"
#include "symbols/symbols.h"

namespace kc32 {

// What every body's entry sets, at the current position and before any byte of it is
// written: the entry, the temporaries, the body table and the debugger's body start.
inline void enter_body_state(Compilation& c, int param_size) {
    DeclState& d = c.decl;
    c.driver.code_produced = true;  // the publics list gets its "++main++" entry
    d.entry = c.code.position;
    d.begin = SourcePos{c.lex.current.column, c.lex.current.line, c.lex.current.file};
    d.local_size = 0;
    begin_body_temps(c);
    d.param_size = param_size;
    reset_fixup_table(c.body_fixups);
    if (c.options.debug_info) debug_begin_body(c);
    c.gen.body_start = d.entry;
}

// May be used only where the sequence (bare_frame_size bytes) would fit the image; elsewhere
// the caller takes the general path, which reports the full image at the same token.
inline void bodiless_frame(Compilation& c, int param_size) {
    DeclState& d = c.decl;
    // What begin_procedure and end_procedure leave around a body without statements, set at
    // once: nothing between the two reads it. The FRAME just written would be the last
    // instruction and RET would follow it; the body table would have no record, so the body
    // would keep its bytes; and the frame would be empty, so the FRAME instruction would go
    // again. Most forward headings leave their scope empty: the test saves the call.
    enter_body_state(c, param_size);
    if (!c.symbols.local.empty()) close_scope(c, false);
    c.gen.body_length = c.diag.error_count == 0 ? bare_frame_size(param_size) : 0;
    d.frame_size = 0;
    if (has_positions_above(c.global_fixups, d.entry))
        shift_fixups(c, c.global_fixups, -kFrameInstructionSize, d.entry);
    if (c.options.debug_info) debug_shift_lines(c, -kFrameInstructionSize, d.entry);
    d.code_length = bare_frame_size(param_size) - kFrameInstructionSize;
    clear_last_instruction(c);
}

}  // namespace kc32
