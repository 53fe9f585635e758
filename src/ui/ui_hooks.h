// Where the key definitions, command maps, menus and help sections hand over to the map file (codegen/map_file.h).
// Each function is the single call site's partner; the bodies are in ui_hooks.cpp.
#pragma once

#include <string_view>

namespace kc32 {

struct Compilation;
struct Symbol;

// A key assignment's action of `length` bytes counts towards the map's procedure total.
void map_key_action(Compilation& c, int length);

// A key table of `size` bytes: "KeyDef:" with the key definition's name, "unnamed" for the
// default table.
void map_key_table(Compilation& c, std::string_view name, int size);

// A command map: its frame size and its length from its first byte to the end of its table.
void map_command_map(Compilation& c, const Symbol& s, int frame_size, int length);

// A menu: `blocks` bytes of its items' code blocks, then its record of `record` bytes.
void map_menu(Compilation& c, const Symbol& menu, int blocks, int record);

// A help section (or, with `data`, a data section) of `length` bytes from its address to the
// end of its packed lines: "Help:" or "Data:" with its name.
void map_help_section(Compilation& c, std::string_view name, int length, bool data);

// Key names of menu items appended to the image after the compilation count towards the
// map's menu total.
void map_menu_key_names(Compilation& c, int bytes);

}  // namespace kc32
