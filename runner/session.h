// kcrun: what the editor's user does, in a batch: keys pressed through the key tables (the
// default table, the key definitions the macro enabled, the key definition of the command map
// being processed), menus chosen through their items' actions, and the command maps that
// ProcessInWindow and lProcess run.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "editor.h"
#include "keys.h"
#include "machine.h"
#include "program.h"

namespace kcrun {

inline constexpr std::uint32_t kMenuSkipOrDivide = 0x180000;

struct MenuItem {
    std::uint32_t flags = 0;
    int flags_code = -1;  // image position of the code giving the flags, -1 for none
    std::string text;
    int enabling = -1;    // image position of the enabling code, -1 for none
    bool numeric_enabling = false;
    bool has_action = false;
    std::uint32_t action = 0;  // an action code: a built-in below 256, else image position + 256
};

struct Menu {
    std::uint16_t flags = 0;
    int history_code = -1;
    std::string name, title;
    std::vector<MenuItem> items;
};

// Reads the menu record at image address `at`; false with `error` for a record that does not
// fit the image or does not begin with the menu marker.
bool read_menu(const std::vector<std::uint8_t>& image, std::uint32_t at, Menu& menu, std::string& error);

struct CommandMap {
    std::array<int, 5> hooks{-1, -1, -1, -1, -1};  // default, prologue, epilogue, startup, cleanup
    int flags = 0;
    int keydef_word = -1;  // image position of the word holding the key definition's table offset
    std::vector<std::pair<int, std::uint32_t>> entries;  // command number, action code
};
enum { kHookDefault, kHookPrologue, kHookEpilogue, kHookStartup, kHookCleanup };

// Reads the command map at image address `at`; false with `error` when it does not fit.
bool read_command_map(const std::vector<std::uint8_t>& image, std::uint32_t at, CommandMap& map, std::string& error);

struct Session {
    const Program& program;
    Machine& m;
    std::deque<std::uint16_t> keys;         // still to be pressed
    std::size_t keys_pressed = 0;
    std::deque<std::string> selections;     // menu items still to be chosen
    std::vector<long> enabled;              // key lists of the enabled key definitions, latest last
    struct Process {
        CommandMap map;
        long key_list = -1;                 // the command map's key definition, -1 for none
        bool ended = false;
    };
    std::vector<Process> processes;         // innermost last
    bool top_ended = false;                 // EndProcess outside a process: no more keys
    Editor* editor = nullptr;

    Session(const Program& p, Machine& machine) : program(p), m(machine) {}
};

// Installs the session on the machine (menus) and the editor (the built-ins that use it).
void attach_session(Machine& m, Editor& editor, Session& s);

// Presses the queued keys until none is left or the innermost process (the top level when
// none) ends. For use inside guarded_run: a key bound to nothing is a fault.
Outcome press_keys(Session& s);

// Opens the menu bar (the one SetMenuBar set, else MainMenu) while selections are left.
Outcome choose_from_menu_bar(Session& s);

// The built-ins that act on the session; each returns the command's result.
std::int32_t enable_keydef(Session& s, std::int32_t table, bool enable);
std::int32_t process_command_map(Session& s, std::uint32_t map);
void end_process(Session& s);

}  // namespace kcrun
