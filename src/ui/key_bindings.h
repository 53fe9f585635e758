// Key bindings: which key, or two-key sequence, runs which action. One list of bindings for
// the top-level key assignments (the default table) and one per key definition; a prefix key
// owns a further list of its second keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "symbols/key_names.h"
#include "symbols/symbols.h"

namespace kc32 {

struct Compilation;

// Action codes: what a key or a command-map entry does.
inline constexpr std::uint32_t kActionBuiltinLimit = 144;  // 0..143: that built-in command
inline constexpr std::uint32_t kActionPrefix = 254;        // the key starts a two-key sequence
inline constexpr std::uint32_t kActionImage = 256;         // image position + 256

// The help-line key, with any modifier bits: its actions are texts, not statements.
inline constexpr KeyCode kHelpLineKey = 0x100E;
inline constexpr KeyCode kModifierBits = 0x0700;
constexpr bool is_help_line_key(KeyCode k) { return (k & ~kModifierBits) == kHelpLineKey; }

// The list of the top-level key assignments.
inline constexpr int kDefaultKeyList = 0;

struct KeyBinding {
    KeyCode key = 0;
    std::uint32_t action = 0;  // action code; kActionPrefix for a prefix
    int length = 0;            // the action's compiled length
    bool own_block = false;    // the action's compiled block stayed in the image
    int second_keys = -1;      // a prefix's list of second keys
};

struct KeyList {
    std::vector<KeyBinding> bindings;               // in the order first defined
    std::unordered_map<KeyCode, int> index;         // key code to its binding
};

struct KeyState {
    std::vector<KeyList> lists = std::vector<KeyList>(1);  // [kDefaultKeyList] first
    int current = kDefaultKeyList;  // the list key assignments go into
    std::vector<std::uint8_t> tables;  // the tables section, once the first table is written
    bool tables_overflowed = false;    // the section ran past its limit (reported)
    int prompt_keys_offset = -1;       // table offset of the key definition "PromptKeys"
};

// A new empty list; returns its index.
int new_key_list(KeyState& k);

// Binds one key, or a prefix and its second key (keys[1] != 0), in `list`. Binding a key again
// to the same action does nothing; binding it to another action (or a prefix key alone, or a
// plain key as a prefix) is a conflict: nothing changes and the result is false.
bool bind_keys(KeyState& k, int list, std::uint32_t action, std::array<KeyCode, 2> keys, int length,
               bool own_block);

// The text under which the editor shows a key: the modifier number as one byte when the key
// has modifiers, then the name of the key without them (a one-character name in upper case).
// No terminating zero.
std::string key_text(KeyCode key);

// The key-name text of the first binding in `list` (a key definition's list, or
// kDefaultKeyList) that runs the given action: a binding with the same action code, or, when
// `own_block` says the action's block of `length` bytes stayed in the image, a binding whose
// own block has the same length and bytes. A binding under a prefix gives both keys:
// key_text(first), a blank, key_text(second). The text ends with its zero byte, ready to be
// written into the image; it is empty when no binding runs the action. Meant for after the
// whole source is compiled.
std::string bound_key_text(Compilation& c, int list, std::uint32_t action, int length, bool own_block);

// The key list of a key-definition Symbol (its `value`).
inline int keydef_list(const Symbol& s) { return static_cast<int>(s.value); }

}  // namespace kc32
