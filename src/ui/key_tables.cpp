/*
 * Serializes the key lists into one byte vector, c.keys.tables, once all bindings are known. The
 * default table goes first, then one for each defined key definition, whose symbol receives the
 * table's offset. Tables are written front to back: space for counts, headers and entries is
 * appended first and filled in by position, since lengths and links are known only later. Every
 * append is preceded by a room check against the section limit.
 */
#include "ui/key_tables.h"

#include <string>

#include "codegen/fixups.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "ui/key_bindings.h"
#include "ui/ui_hooks.h"

namespace kc32 {

namespace {

// The name of the key definition whose table the editor's prompts use.
constexpr std::string_view kPromptKeysName = "PromptKeys";

// Room for `n` more bytes in the section; "Out of Memory" and false when there is none.
bool make_room(Compilation& c, std::size_t n) {
    KeyState& k = c.keys;
    // The first failure is remembered, so later requests fail too, even small ones that would fit,
    // and the error is reported once.
    if (k.tables_overflowed) return false;
    if (k.tables.size() + n <= static_cast<std::size_t>(kTablesSectionLimit)) return true;
    k.tables_overflowed = true;
    report_msg_general(c, Msg::OutOfMemory);
    return false;
}

void put_u16_at(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void put_u32_at(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    put_u16_at(out, at, v & 0xFFFF);
    put_u16_at(out, at + 2, v >> 16);
}

// Appends one list: its name (none for the list of first keys), count, key codes and actions,
// each prefix's list of second keys following. `body` is where the table's lists begin, the
// base of the prefix links.
void write_list(Compilation& c, int list, const std::string& name, std::size_t body) {
    std::vector<std::uint8_t>& out = c.keys.tables;
    const std::vector<KeyBinding>& bindings = c.keys.lists[static_cast<std::size_t>(list)].bindings;
    const std::size_t count = bindings.size();
    if (count == 0) {  // an empty list: four zero bytes
        if (make_room(c, 4)) out.insert(out.end(), 4, 0);
        return;
    }
    const std::size_t name_size = name.empty() ? 0 : name.size() + 1;
    if (!make_room(c, 1 + name_size + 2 + 6 * count)) return;
    out.push_back(static_cast<std::uint8_t>(name_size));
    if (name_size != 0) {
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    const std::size_t head = out.size();
    // All entries get their space before the loop, so a nested list lands behind them; the arrays
    // are then filled by index, keys first and actions after them.
    out.resize(head + 2 + 6 * count);
    put_u16_at(out, head, static_cast<std::uint32_t>(count));
    const std::size_t actions = head + 2 + 2 * count;
    for (std::size_t i = 0; i < count; ++i) {
        const KeyBinding& b = bindings[i];
        put_u16_at(out, head + 2 + 2 * i, b.key);
        std::uint32_t action = b.action;
        if (b.action == kActionPrefix && b.second_keys >= 0) {
            // The link is taken before the nested list is written, so it marks that list's first
            // byte. With two first keys, the unnamed list takes 1 + 2 + 12 = 15 bytes, and the
            // first prefix gets 0x8000000F.
            action = kPrefixLinkBit | static_cast<std::uint32_t>(out.size() - body);
            write_list(c, b.second_keys, key_text(b.key), body);
        }
        put_u32_at(out, actions + 4 * i, action);
    }
}

}  // namespace

int write_key_table(Compilation& c, bool named, int list) {
    std::vector<std::uint8_t>& out = c.keys.tables;
    if (out.empty()) {
        out.reserve(static_cast<std::size_t>(kTablesSectionLimit));
        out.assign(2, 0);
    }
    if (!make_room(c, 4)) return static_cast<int>(out.size());
    const std::size_t start = out.size();
    put_u16_at(out, 0, static_cast<std::uint32_t>(out[0] | (out[1] << 8)) + 1);
    out.insert(out.end(), 4, 0);
    write_list(c, list, std::string(), start + 4);
    const std::uint32_t length = static_cast<std::uint32_t>(out.size() - start);
    // The length includes the 4-byte header and leaves bit 15 free for the mark: a table with one
    // plain key is 4 + 9 = 13 bytes, stored as 0x800D when named.
    put_u16_at(out, start, (length & 0x7FFF) | (named ? kNamedTableBit : 0));
    return static_cast<int>(start);
}

void write_key_tables(Compilation& c) {
    const int unnamed = write_key_table(c, false, kDefaultKeyList);
    map_key_table(c, "unnamed", static_cast<int>(c.keys.tables.size()) - unnamed);
    for (const auto& owned : c.symbols.global.in_order) {
        Symbol& s = *owned;
        if (s.kind != kKindKeyDef || !(s.flags & SYM_DEFINED)) continue;
        const int offset = write_key_table(c, true, keydef_list(s));
        // The old address is needed to place the waiting references, so this must come before the
        // offset overwrites it.
        if (s.address < -3) place_fixups(c.global_fixups, s.address, offset);
        s.address = offset;
        s.flags |= SYM_PLACED;
        if (names_equal(s.name, kPromptKeysName)) {
            s.flags |= SYM_REFERENCED;
            c.keys.prompt_keys_offset = offset;
        }
        map_key_table(c, s.name, static_cast<int>(c.keys.tables.size()) - offset);
    }
}

std::span<const std::uint8_t> tables_section(const Compilation& c) {
    // An empty default table gives 2 bytes of count, 4 of header and 4 of empty list, exactly 10;
    // even an empty key definition adds 8 more and keeps the section.
    if (c.keys.tables.size() <= static_cast<std::size_t>(kEmptyTablesSection)) return {};
    return c.keys.tables;
}

}  // namespace kc32
