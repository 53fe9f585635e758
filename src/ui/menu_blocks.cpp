// Code blocks of menus. They reuse the procedure entry and exit sequence with an empty
// parameter area; the menu context reads no `end` for them.
#include "ui/menu_blocks.h"

#include "codegen/code_buffer.h"
#include "codegen/declarations.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "symbols/symbols.h"

namespace kc32 {

void begin_menu_block(Compilation& c) { begin_procedure(c, 0); }

int end_menu_block(Compilation& c) {
    end_procedure(c, kTypeNone, std::string());
    return c.decl.entry;
}

void drop_menu_block(Compilation& c, int entry) {
    const int end = c.code.position;
    if (end > entry) cancel_fixups(c.global_fixups, entry - 1, end + 1);
    set_position(c, entry);
}

namespace {

// LOCAL STAND-IN until the key stage's classification is merged: one built-in (below
// opcode 144) and RET, or a CALL of a placed address and RET, leave no block.
int classify_menu_action(Compilation& c, int entry, int length) {
    const int first = code_byte_at(c, entry);
    if (length == 2 && first < 144) {
        drop_menu_block(c, entry);
        return first;
    }
    if (length == 4 && first == CALL) {
        const int target = code_byte_at(c, entry + 1) | (code_byte_at(c, entry + 2) << 8);
        if ((target & 0x8000) == 0) {
            drop_menu_block(c, entry);
            return target + 256;
        }
    }
    return entry + 256;
}

}  // namespace

MenuAction end_action_block(Compilation& c) {
    const int entry = end_menu_block(c);
    const int length = c.decl.code_length;
    MenuAction a;
    a.code = classify_menu_action(c, entry, length);
    a.length = c.code.position > entry ? length : 0;
    return a;
}

}  // namespace kc32
