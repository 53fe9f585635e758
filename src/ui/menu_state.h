// State of the menu compiler: the header and items of the menu being compiled, and the
// items whose key names are filled in once the whole source is compiled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kc32 {

struct Symbol;

// Menu flags.
inline constexpr int kMenuHistory = 0x0001;
inline constexpr int kMenuHistoryCode = 0x0002;
inline constexpr int kMenuHasInfo = 0x0008;
inline constexpr int kMenuEscape = 0x0010;
inline constexpr int kMenuBar = 0x0020;
inline constexpr int kMenuXZero = 0x0040;
inline constexpr int kMenuYZero = 0x0080;
inline constexpr int kMenuShowKeys = 0x0100;
inline constexpr int kMenuCheckBoxes = 0x0200;
inline constexpr int kMenuStartFlags = kMenuShowKeys | kMenuEscape;  // 0x0110
inline constexpr int kMenuBarStartFlags = kMenuBar | kMenuEscape;    // 0x0030

// Item flags.
inline constexpr std::uint32_t kItemCloseAllBefore = 0x50000;
inline constexpr std::uint32_t kItemSkip = 0x100000;
inline constexpr std::uint32_t kItemDivide = 0x80000;
inline constexpr std::uint32_t kItemInfo = 0x1000000;
inline constexpr std::uint32_t kItemAction = 0x2000000;
inline constexpr std::uint32_t kItemEnabling = 0x4000000;         // string enabling expression
inline constexpr std::uint32_t kItemNumericEnabling = 0xC000000;  // numeric enabling expression
inline constexpr std::uint32_t kItemFlagsCode = 0x10000000;

// Where an option may be written: the mask bits.
inline constexpr int kOptionsMenu = 1;
inline constexpr int kOptionsMenuBar = 2;
inline constexpr int kOptionsHelp = 4;

// The most items a menu holds; its item count is one byte.
inline constexpr int kMaxMenuItems = 255;
// Wider menus get a note: they may not fit on the screen.
inline constexpr int kScreenWidthLimit = 200;

// What an action does: the action code of its block, once the block is classified.
struct MenuAction {
    int code = 0;            // action code
    int length = 0;          // length of its block
    bool own_block = false;  // the block stayed in the image and is the action
};

// What the options say about a menu (or about a help section's window).
struct MenuHeader {
    int flags = 0;
    int width = 0;
    int height = 0;
    int history = 0;        // the history byte
    int history_code = 0;   // image position of the history block (flag 0x0002)
    int x = 0;
    int y = 0;
    std::string title;
    bool has_command = false;  // "command" gave a default action
    MenuAction command;
    Symbol* keydef = nullptr;  // the key definition whose keys are shown
};

struct MenuItem {
    std::uint32_t flags = kItemCloseAllBefore;
    int flags_code = 0;      // image position of the flags block
    int hot_position = 0;   // of the hot key in the text, from 1; 0 for none
    char hot_key = 0;        // lower case; 0 for none
    std::string text;
    std::string info;
    int enabling_code = 0;   // image position of the enabling block
    int enabling_width = 0;
    MenuAction action;
};

// An item whose key names are looked up after the compilation.
struct KeyNameItem {
    MenuAction action;
    Symbol* keydef = nullptr;  // null: the default key table
    int name_word = 0;         // image position of the item's key-name word
    int width = 0;             // the item's width
    int menu_width = 0;        // image position of the menu's width byte
};

struct MenuState {
    MenuHeader header;
    std::vector<MenuItem> items;        // of the menu being compiled
    std::vector<KeyNameItem> key_items; // of every menu that shows keys
    int added_bytes = 0;                // key names appended to the image
};

}  // namespace kc32
