// One item of a menu or menu bar, from its text to the end of its fields.
#pragma once

#include "ui/menu_state.h"

namespace kc32 {

struct Compilation;

// Compiles the item at the current token; false (nothing read) when the token does not
// start with a constant text, which ends the item list.
bool compile_menu_item(Compilation& c, bool menubar, MenuItem& item, MenuHeader& header);

}  // namespace kc32
