// kcrun: pressing keys through the key tables of a compiled file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program.h"

namespace kcrun {

// What a key does: run built-in `value`, run the code at image address `value`, or wait for
// a second key from the list at `value` (an offset in the tables section).
struct KeyAction {
    enum Kind { None, Builtin, Code, Prefix } kind = None;
    std::uint32_t value = 0;
};

// The key codes of a text such as "<Ctrl K><F1> <Alt X>"; false with `error` set for a text
// that is not such a list.
bool parse_key_list(const std::string& text, std::vector<std::uint16_t>& keys, std::string& error);

// The offset of the first key list of the default table (the first table that is not a key
// definition), or -1 when there is none.
long default_key_list(const Program& p);

// The action of `key` in the list at `list`; kind None when the key is not in it.
KeyAction find_key(const Program& p, long list, std::uint16_t key);

}  // namespace kcrun
