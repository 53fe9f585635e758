// The hand-over points of the key definitions, command maps and menus to the map file. See
// ui_hooks.h for what belongs here.
#include "ui/ui_hooks.h"

#include "codegen/map_file.h"
#include "symbols/symbols.h"

namespace kc32 {

void map_key_action(Compilation& c, int length) { map_add(c, kMapProc, length); }

void map_key_table(Compilation& c, std::string_view name, int size) { map_entry(c, 0, size, name, kMapKeyDef); }

void map_command_map(Compilation& c, const Symbol& s, int frame_size, int length) {
    map_entry(c, frame_size, length, s.name, kMapCmdMap);
}

// A menu's line counts its item blocks and its record together: all of it is the menu's code.
void map_menu(Compilation& c, const Symbol& menu, int blocks, int record) {
    map_entry(c, 0, blocks + record, menu.name, kMapMenu);
}

void map_menu_key_names(Compilation& c, int bytes) { map_add(c, kMapMenu, bytes); }

void map_help_section(Compilation& c, std::string_view name, int length, bool data) {
    map_entry(c, 0, length, name, data ? kMapData : kMapHelp);
}

}  // namespace kc32
