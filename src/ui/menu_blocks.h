// The small code blocks of menus: actions, enabling, flags and history expressions, each
// compiled with the procedure entry and exit sequence and ended by RET.
#pragma once

#include "ui/menu_state.h"

namespace kc32 {

struct Compilation;

// Opens a block at the current image position.
void begin_menu_block(Compilation& c);
// Closes it with RET; returns its entry position.
int end_menu_block(Compilation& c);
// A numeric expression the editor computes (history, item flags): a constant needs no block
// and gives its value; anything else is left in a block whose entry goes to `entry`.
struct NumericPart {
    bool constant = false;
    int value = 0;  // the constant
    int entry = 0;  // the block's image position otherwise
};
NumericPart compile_numeric_block(Compilation& c);

// Closes an action block and classifies it as key actions are: a block that is nothing but
// one built-in or a call of a placed procedure is dropped again.
MenuAction end_action_block(Compilation& c);

}  // namespace kc32
