// kcrun: pressing keys through the key tables of a compiled file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program.h"
#include "ui/key_bindings.h"
#include "ui/key_tables.h"

namespace kcrun {

// What a key does: run built-in `value`, run the code at image address `value`, or wait for
// a second key from the list at `value` (an offset in the tables section).
struct KeyAction {
    enum Kind { None, Builtin, Code, Prefix } kind = None;
    std::uint32_t value = 0;
};

// An action in the tables section, as the compiler writes it: a built-in's number, an image
// address plus kImageAction, or a prefix's list offset with kPrefixLink set.
inline constexpr std::uint32_t kPrefixLink = kc32::kPrefixLinkBit;
inline constexpr std::uint32_t kImageAction = kc32::kActionImage;

// The key list of the first table of the tables section that `wanted(offset, head word)`
// accepts, or -1 when none does.
template <typename Wanted>
long find_table_list(const Program& p, Wanted wanted) {
    const auto& t = p.tables;
    if (t.size() < 2) return -1;
    std::size_t at = 2;
    for (unsigned i = 0, n = t[0] | (t[1] << 8); i < n && at + 4 <= t.size(); ++i) {
        const unsigned word = t[at] | (t[at + 1] << 8);
        if (wanted(at, word)) return static_cast<long>(at + 4);
        at += word & 0x7FFF;
    }
    return -1;
}

// The key codes of a text such as "<Ctrl K><F1> <Alt X>"; false with `error` set for a text
// that is not such a list.
bool parse_key_list(const std::string& text, std::vector<std::uint16_t>& keys, std::string& error);

// The offset of the first key list of the default table (the first table that is not a key
// definition), or -1 when there is none.
long default_key_list(const Program& p);

// The action of `key` in the list at `list`; kind None when the key is not in it.
KeyAction find_key(const Program& p, long list, std::uint16_t key);

}  // namespace kcrun
