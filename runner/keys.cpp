/*
 * Turns key texts into key codes and looks the codes up in the tables section of a compiled file.
 * default_key_list finds the list to start from, and find_key gives the action of a key, which for
 * a prefix is the offset of the list for the next key. Words in the section are stored low byte
 * first.
 */
#include "keys.h"

#include "symbols/key_names.h"

namespace kcrun {

namespace {

constexpr unsigned kKeyDefinitionTable = 0x8000;

unsigned u16(const std::vector<std::uint8_t>& t, std::size_t at) { return t[at] | (t[at + 1] << 8); }

}  // namespace

// Spaces between keys are skipped. Keys read before an error stay in `keys`, so the result counts
// only when true is returned.
bool parse_key_list(const std::string& text, std::vector<std::uint16_t>& keys, std::string& error) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        const std::size_t end = text.find('>', at);
        if (text[at] != '<' || end == std::string::npos) {
            error = "keys are written as <Name>: " + text.substr(at);
            return false;
        }
        const std::string name = text.substr(at + 1, end - at - 1);
        kc32::KeyCode key = 0;
        if (kc32::key_from_text(name, key) & kc32::KEYTEXT_ERROR || key == kc32::KEY_INVALID) {
            error = "unknown key <" + name + ">";
            return false;
        }
        keys.push_back(key);
        at = end + 1;
    }
    if (keys.empty()) error = "no keys given";
    return !keys.empty();
}

long default_key_list(const Program& p) {
    return find_table_list(p, [](std::size_t, unsigned word) { return (word & kKeyDefinitionTable) == 0; });
}

KeyAction find_key(const Program& p, long list, std::uint16_t key) {
    const auto& t = p.tables;
    // The tables were checked before: the list and its arrays lie inside the section.
    const std::size_t at = static_cast<std::size_t>(list);
    // A list starts with a byte count and that many bytes to skip, then the number of keys, their
    // 2-byte codes and their 4-byte actions. With 3 keys, the action of the second is at head + 2
    // + 6 + 4.
    const std::size_t head = at + 1 + t[at];
    const std::size_t count = u16(t, head);
    for (std::size_t i = 0; i < count; ++i) {
        if (u16(t, head + 2 + 2 * i) != key) continue;
        const std::size_t field = head + 2 + 2 * count + 4 * i;
        const std::uint32_t action = u16(t, field) | (static_cast<std::uint32_t>(u16(t, field + 2)) << 16);
        if (action & kPrefixLink) {
            // Links count from the table's first list, which follows the 4-byte table head.
            std::size_t table = 2;
            while (table + (u16(t, table) & 0x7FFF) <= at) table += u16(t, table) & 0x7FFF;
            // With the table at 100 and a link of 30, the list is at 134.
            return {KeyAction::Prefix, static_cast<std::uint32_t>(table + 4 + (action & ~kPrefixLink))};
        }
        if (action >= kImageAction) return {KeyAction::Code, action - kImageAction};
        return {KeyAction::Builtin, action};
    }
    return {};
}

}  // namespace kcrun
