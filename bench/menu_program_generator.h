// Generates a user interface of `menus` menus after the key assignments of
// generate_key_program(`assignments`). Each menu has five items whose actions are the commands
// and the procedure the keys run (so their key names are looked up and found), an enabling
// expression, a divider and an info text; every other menu shows the keys of a key definition.
// A menu bar opens the first 200 menus.
#pragma once

#include <string>

#include "key_program_generator.h"

namespace kc32::bench {

inline std::string generate_menu_program(int menus, int assignments) {
    std::string s = generate_key_program(assignments);
    s.reserve(s.size() + static_cast<std::size_t>(menus) * 200);
    for (int i = 0; i < menus; ++i) {
        const std::string n = std::to_string(i);
        s += "menu M" + n + "()\n  title = \"Menu " + n + "\"\n";
        if (i % 2 == 1 && assignments >= 200) s += "  keydef = Set199\n";
        s += "  \"&Start\", BegLine()\n"
             "  \"&End\" [NumFiles() : 3], EndLine(), closeafter, \"To the end of the line\"\n"
             "  \"\", , divide\n"
             "  \"&Undo\", Undo()\n"
             "  \"&Both\", Both()\n"
             "end\n";
    }
    s += "menubar MainMenu()\n";
    for (int i = 0; i < menus && i < 200; ++i) s += "  \"M&" + std::to_string(i) + "\", M" + std::to_string(i) + "()\n";
    s += "end\n";
    return s;
}

}  // namespace kc32::bench
