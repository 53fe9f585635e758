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
// Takes the block just closed at `entry` out of the image again (a constant needs no code).
void drop_menu_block(Compilation& c, int entry);

// Closes an action block and classifies it as key actions are: a block that is nothing but
// one built-in or a call of a placed procedure is dropped again.
MenuAction end_action_block(Compilation& c);

}  // namespace kc32
