// Where the menu compiler hands over to the map file, which is written by a later stage.
// Each function is the single call site's partner; the map file's stage fills in its body.
#pragma once

namespace kc32 {

struct Compilation;
struct Symbol;

// A menu has been compiled: `blocks` bytes of code blocks, then its `record` bytes.
void map_menu(Compilation& c, const Symbol& menu, int blocks, int record);
// Key names of menu items were appended to the image after the compilation.
void map_menu_key_names(Compilation& c, int bytes);

}  // namespace kc32
