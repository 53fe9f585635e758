// Where the key definitions and command maps hand over to the map file, which is written by
// a later stage. Each function is the single call site's partner; the map file fills in its
// body in ui_hooks.cpp.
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

}  // namespace kc32
