// Code blocks of menus. They reuse the procedure entry and exit sequence with an empty
// parameter area; the menu context reads no `end` for them.
#include "ui/menu_blocks.h"

#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "compilation.h"
#include "symbols/symbols.h"
#include "ui/actions.h"

namespace kc32 {

void begin_menu_block(Compilation& c) { begin_procedure(c, 0); }

int end_menu_block(Compilation& c) {
    end_procedure(c, kTypeNone, std::string());
    return c.decl.entry;
}

namespace {

// Takes the block just closed at `entry` out of the image again (a constant needs no code).
void drop_menu_block(Compilation& c, int entry) { discard_block(c, entry, c.code.position - entry); }

}  // namespace

NumericPart compile_numeric_block(Compilation& c) {
    begin_menu_block(c);
    ExprDesc d;
    compile_numeric(c, d);
    NumericPart part;
    part.entry = end_menu_block(c);
    if (d.constant) {
        drop_menu_block(c, part.entry);
        part.constant = true;
        part.value = d.value;
    }
    return part;
}

MenuAction end_action_block(Compilation& c) {
    const int entry = end_menu_block(c);
    const int length = c.decl.code_length;
    const ActionCode a = classify_action(c, entry, length);
    return MenuAction{static_cast<int>(a.code), length, a.own_block};
}

}  // namespace kc32
