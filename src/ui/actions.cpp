/*
 * Reads a just-compiled block back from the code image to derive its action code, and rewinds the
 * image when the code alone can stand for the block.
 */
#include "ui/actions.h"

#include "codegen/code_buffer.h"
#include "codegen/debug_lines.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "ui/key_bindings.h"

namespace kc32 {

namespace {

constexpr int kPendingBit = 0x8000;  // a CALL target with this bit is a pending key, not a place

}  // namespace

void discard_block(Compilation& c, int position, int length) {
    cancel_fixups(c.global_fixups, position - 1, position + length);
    if (c.options.debug_info) debug_forget_lines(c, position);
    set_position(c, position);
}

ActionCode classify_action(Compilation& c, int position, int length) {
    const int first = code_byte_at(c, position);
    if (length == 2 && first < static_cast<int>(kActionBuiltinLimit)) {
        discard_block(c, position, length);
        return {static_cast<std::uint32_t>(first), false};
    }
    if (length == 4 && first == CALL) {
        // The operand is stored low byte first: bytes 34 12 (hex) give 0x1234, and the action
        // becomes 0x1334.
        const int target = code_byte_at(c, position + 1) | (code_byte_at(c, position + 2) << 8);
        if ((target & kPendingBit) == 0) {
            discard_block(c, position, length);
            return {static_cast<std::uint32_t>(target) + kActionImage, false};
        }
    }
    // A CALL whose target is still pending ends here too, so its block and the reference inside it
    // stay.
    return {static_cast<std::uint32_t>(position) + kActionImage, true};
}

}  // namespace kc32
