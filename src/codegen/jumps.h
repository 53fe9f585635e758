// Jumps: emitting them (with NOT fusion and redirection of jumps that land on jumps), their
// kinds, and the break and continue targets of the innermost loop.
#pragma once

namespace kc32 {

struct Compilation;

// Emits a long jump of `kind` (JMP, JT or JF) to `destination`: a position, a pending key, or
// -1 for a new key. With `fusion_allowed` a conditional jump absorbs a NOT just before it.
// Returns the destination key or position.
int emit_jump(Compilation& c, bool fusion_allowed, int destination, int kind);

// JF for JT, JT for anything else.
int invert_jump(int kind);
// The short form of a jump kind; anything else is "Invalid jump".
int short_jump_kind(Compilation& c, int kind);

// Loop targets. Each opening returns the value it replaced, for the matching restore.
int open_continue(Compilation& c, int kind);
void restore_continue(Compilation& c, int value);
int open_break(Compilation& c);
void close_break(Compilation& c, int value);

}  // namespace kc32
