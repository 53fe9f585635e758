#include "codegen/jumps.h"

#include <cstdlib>

#include "codegen/code_buffer.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "diagnostics/report.h"

namespace kc32 {

namespace {

constexpr int kLongestJump = 32767;
// Placeholder displacement of a jump not yet resolved.
constexpr int kPlaceholder = 2;

// Every jump or marker of the body aimed at `start`, where the jump to `target` of `kind`
// now begins, is carried on: a jump of the same kind (or any jump onto a JMP) takes the
// target over; one taken on the opposite condition goes on right behind the new jump.
// Out of line: most jumps have nothing to carry on.
[[gnu::noinline]] void carry_on_jumps_to(Compilation& c, int start, int target, int kind) {
    const int behind = c.code.position;
    retarget_fixups(c.body_fixups, start, [=](const Fixup& f) {
        if (kind == f.kind || kind == JMP) return target;
        if (invert_jump(kind) == f.kind) return behind;
        return start;
    });
}

// The same, asked only where it can find something.
void redirect_jumps_to(Compilation& c, int start, int target, int kind) {
    // Most jumps begin where nothing of the body is aimed: above the table's bound on its
    // active destinations. The bound does not come down while the body's statements are
    // compiled (only the shift before its final RET and its resolution lower positions), and
    // a cancelled record was active once, so no record at all is aimed above it.
    const FixupTable& t = c.body_fixups;
    if (!t.stale && start > t.destination_bound) return;
    carry_on_jumps_to(c, start, target, kind);
}

}  // namespace

int emit_jump(Compilation& c, bool fusion_allowed, int destination, int kind) {
    if (destination > 0 && std::abs(destination - c.code.position) > kLongestJump)
        report_internal(c, message_entry(Msg::RangeTooLarge).text);

    if (c.gen.no_fusion) {
        emit_opcode(c, kind);
        int r = add_fixup(c, context_fixups(c), destination, c.code.position, kind);
        emit_word(c, kPlaceholder);
        return r;
    }

    const int start = c.code.position;
    bool fused = false;
    if (fusion_allowed && kind != JMP && last_opcode(c) == NOT) {
        retract_last(c);
        fused = true;
        if (destination >= c.code.position) --destination;
    }
    emit_opcode(c, fused ? invert_jump(kind) : kind);
    int r = add_fixup(c, context_fixups(c), destination, c.code.position, kind);
    emit_word(c, kPlaceholder);
    redirect_jumps_to(c, start, r, kind);
    return r;
}

int invert_jump(int kind) { return kind == JT ? JF : JT; }

int invalid_jump_kind(Compilation& c, int kind) {
    report_msg_general(c, Msg::InvalidJump);
    return kind;  // only reached when fatal errors do not end the run
}

int open_continue(Compilation& c, int kind) {
    FixupTable& t = c.body_fixups;
    int previous = t.continue_key;
    t.continue_key = add_fixup(c, t, c.code.position, -1, kind);
    return previous;
}

void restore_continue(Compilation& c, int value) { c.body_fixups.continue_key = value; }

int open_break(Compilation& c) {
    FixupTable& t = c.body_fixups;
    int previous = t.break_key;
    t.break_key = new_fixup_key(c, t);
    return previous;
}

void close_break(Compilation& c, int value) {
    FixupTable& t = c.body_fixups;
    place_fixups(t, t.break_key, c.code.position);
    t.break_key = value;
}

}  // namespace kc32
