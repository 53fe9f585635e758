// The hand-over points of the key definitions, command maps and menus. There is no map file in this
// build yet: with -m nothing is recorded. See ui_hooks.h for what belongs here.
#include "ui/ui_hooks.h"

namespace kc32 {

void map_key_action(Compilation&, int) {}

void map_key_table(Compilation&, std::string_view, int) {}

void map_command_map(Compilation&, const Symbol&, int, int) {}

void map_menu(Compilation&, const Symbol&, int, int) {}

void map_menu_key_names(Compilation&, int) {}

// Map line: "Help:" or "Data:", the section's name and its size.
void map_help_section(Compilation&, std::string_view, int, bool) {}

}  // namespace kc32
