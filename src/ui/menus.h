// Menus and menu bars: `menu` Name() ... `end` and `menubar` Name() ... `end` become menu
// records in the code image, with small code blocks for the items' actions and computed
// parts. Each compiler is entered on the keyword that starts its declaration.
#pragma once

#include <string>
#include <string_view>

#include "ui/menu_state.h"

namespace kc32 {

struct Compilation;

void compile_menu(Compilation& c);
// (`forward menu`, compile_forward_menu, is declared with the other forward forms in
// codegen/declarations.h, whose `forward` reaches it.)
// The options before the items while the token is a name; `mask` says which are allowed
// (menu 1, menubar 2, help section 4).
void compile_menu_options(Compilation& c, int mask, MenuHeader& header);
// Once, after the key tables are written: the names of the keys bound to the items' actions.
void fill_menu_key_names(Compilation& c);

// An item text with its hot-key marker taken out: `&x` makes x the hot key, `&&` is one
// "&", a backslash before "&" makes that "&" the hot key; the last marker wins.
struct HotKeyText {
    std::string text;
    char key = 0;      // as written; 0 for none
    int position = 0;  // in `text`, from 1; 0 for none
};
HotKeyText take_hot_key(std::string_view written);

}  // namespace kc32
