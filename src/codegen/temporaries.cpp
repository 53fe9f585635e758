// The string temporaries of a body: strings of a statement's intermediate results kept in
// the frame below the locals, and the hidden slots of loops and `in`.
#include <algorithm>

#include "codegen/code_buffer.h"
#include "codegen/expressions.h"
#include "codegen/instructions.h"
#include "compilation.h"

namespace kc32 {

int reserve_temp(Compilation& c, int n) {
    TempArea& t = c.expr.temps;
    t.used += n + 2;
    t.peak = std::max(t.peak, t.used);
    t.last_offset = -(c.decl.local_size + t.used);
    return t.last_offset;
}

int reserve_string_temp(Compilation& c, int n) {
    c.expr.backup = c.expr.temps;
    int offset = reserve_temp(c, n);
    emit_opcode(c, ADDRLOCAL);
    emit_word(c, offset);
    c.expr.temps.reserved = 1;
    return offset;
}

void undo_temp(Compilation& c) { c.expr.temps = c.expr.backup; }

HiddenSlot reserve_hidden_slot(Compilation& c) {
    const int position = c.code.position;
    // The slot holds an integer, not a string the expression could append to: the
    // reservation marker stays as it was.
    const int marker = c.expr.temps.reserved;
    HiddenSlot slot;
    slot.offset = reserve_string_temp(c, 2);
    c.expr.temps.reserved = marker;
    slot.previous_floor = c.expr.temps.floor;
    c.expr.temps.floor = c.expr.temps.used;
    set_position(c, position);
    return slot;
}

void release_hidden_slot(Compilation& c, const HiddenSlot& slot) { c.expr.temps.floor = slot.previous_floor; }

}  // namespace kc32
