// The action of a key or a command-map entry, once its block is compiled: a built-in command,
// a procedure, or the block itself.
#pragma once

#include <cstdint>

namespace kc32 {

struct Compilation;

struct ActionCode {
    std::uint32_t code = 0;  // action code (see key_bindings.h)
    bool own_block = false;  // the block stayed in the image and is the action
};

// Classifies the block of `length` bytes just compiled at `position`. A block that is one
// built-in command and its return, or one call of a placed procedure and its return, is not
// needed: it is taken out of the image again (with its references) and the action names the
// command (its opcode) or the procedure (its address + 256). Any other block stays and the
// action is its position + 256.
ActionCode classify_action(Compilation& c, int position, int length);

// Takes the block at `position` out of the image again: the image ends before it, and the
// absolute references and debugger line records made inside it are dropped.
void discard_block(Compilation& c, int position, int length);

}  // namespace kc32
