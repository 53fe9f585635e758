// The menu compiler's hand-over points to the map file. Until that stage lands there is no
// map to write to; see menu_hooks.h.
#include "ui/menu_hooks.h"

namespace kc32 {

// SEAM(map file): with -m, a map entry of kind 7 for the menu.
void map_menu(Compilation& c, const Symbol& menu, int blocks, int record) {
    (void)c;
    (void)menu;
    (void)blocks;
    (void)record;
}

// SEAM(map file): with -m, the bytes count towards the map's menu total.
void map_menu_key_names(Compilation& c, int bytes) {
    (void)c;
    (void)bytes;
}

}  // namespace kc32
