// Jumps: emitting them (with NOT fusion and redirection of jumps that land on jumps), their
// kinds, and the break and continue targets of the innermost loop.
#pragma once

#include "codegen/instructions.h"

namespace kc32 {

struct Compilation;

// Emits a long jump of `kind` (JMP, JT or JF) to `destination`: a position, a pending key, or
// -1 for a new key. With `fusion_allowed` a conditional jump absorbs a NOT just before it.
// Returns the destination key or position.
int emit_jump(Compilation& c, bool fusion_allowed, int destination, int kind);

// JF for JT, JT for anything else.
int invert_jump(int kind);
// The short form of a jump kind (JMPS, JTS and JFS follow JMP, JT and JF in the same order);
// anything else is "Invalid jump". Every jump a body resolves asks, so the test is inline.
int invalid_jump_kind(Compilation& c, int kind);
inline int short_jump_kind(Compilation& c, int kind) {
    static_assert(JT == JMP + 1 && JF == JMP + 2 && JMPS == JMP + 3 && JTS == JT + 3 && JFS == JF + 3);
    if (kind >= JMP && kind <= JF) return kind + (JMPS - JMP);
    if (kind >= JMPS && kind <= JFS) return kind;
    return invalid_jump_kind(c, kind);
}

// Loop targets. Each opening returns the value it replaced, for the matching restore.
int open_continue(Compilation& c, int kind);
void restore_continue(Compilation& c, int value);
int open_break(Compilation& c);
void close_break(Compilation& c, int value);

}  // namespace kc32
