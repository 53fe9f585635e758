// The small code blocks of menus: actions, enabling, flags and history expressions, each
// compiled with the procedure entry and exit sequence and ended by RET.
#pragma once

namespace kc32 {

struct Compilation;

// Opens a block at the current image position.
void begin_menu_block(Compilation& c);
// Closes it with RET; returns its entry position.
int end_menu_block(Compilation& c);
// Takes a finished block from `entry` out of the image again, with the references inside it.
void drop_menu_block(Compilation& c, int entry);

// What an action block does, once closed.
struct MenuAction {
    int code = 0;    // action code
    int length = 0;  // length of its block; 0 when the block was dropped
};
// Closes an action block and classifies it; a block that is nothing but one built-in or a
// call of a placed procedure is dropped again.
MenuAction end_action_block(Compilation& c);

}  // namespace kc32
