// kcdump: decodes the tables section. Offsets are shown as four hexadecimal digits counted from
// the first byte of the section, like the lines of its hexadecimal dump.
#include "kcdump_tables.h"

#include <cstdio>

#include "codegen/disassemble.h"
#include "kcdump_text.h"
#include "symbols/key_names.h"
#include "ui/key_bindings.h"
#include "ui/key_tables.h"

namespace {

using kcdump::hex;

constexpr std::uint32_t kPrefixLink = kc32::kPrefixLinkBit;
constexpr std::uint32_t kImageAction = kc32::kActionImage;

// Borrows both the section bytes and the caller's problem list, so neither may go away while it is
// in use. Offsets count from the start of the section, not of a table.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::vector<std::string>& problems;

    // Compares by subtraction, so a huge `n` cannot wrap the sum around and pass.
    bool has(std::size_t at, std::size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
    // Little-endian and unchecked: callers must have passed `has` for these bytes first.
    unsigned u16(std::size_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16); }
};

std::string key_label(unsigned key) {
    std::string name;
    kc32::key_name(static_cast<kc32::KeyCode>(key), name);
    return "<" + name + ">";
}

// The name of a prefix key as a list holds it: modifier number byte, then the key's name.
std::string prefix_label(std::span<const std::uint8_t> name) {
    std::string out;
    std::size_t i = 0;
    // A first byte of 8 or more is no modifier number; it is kept as the first character of the
    // name.
    if (!name.empty() && name[0] < 8) {
        out = std::string(kc32::kModifierWords[name[0]]) + " ";
        i = 1;
    }
    for (; i < name.size() && name[i] != 0; ++i) out += static_cast<char>(name[i]);
    return "<" + out + ">";
}

// A link counts from `body`, the first byte after the table's header: with body 0x0006, a link of
// 0x20 shows as 0026. The link bit is tested first, so a linked action is never compared as a
// number.
std::string action_text(std::uint32_t action, std::size_t body) {
    if (action & kPrefixLink) return "prefix -> " + hex(body + (action & ~kPrefixLink), 4);
    if (action >= kImageAction) return "code " + hex(action - kImageAction, 4);
    std::string_view name = kc32::catalogue_builtin_name(static_cast<int>(action));
    if (name.empty()) return "action " + std::to_string(action);
    return std::string(name);
}

// One list at `at`; its prefixes' lists follow, one level down. `end` bounds the table.
void print_list(Reader& r, std::size_t at, std::size_t body, std::size_t end, int depth) {
    // Three bytes are the least a list can take: a name size of 0 and a two-byte count. Checking
    // `end` too keeps a list from reading on into the next table.
    if (!r.has(at, 3) || at + 3 > end) {
        r.problems.push_back("key list at " + hex(at, 4) + " runs past its table");
        return;
    }
    const std::size_t name_size = r.bytes[at];
    std::string title = "  keys at " + hex(at, 4);
    if (name_size != 0) {
        if (!r.has(at + 1, name_size) || at + 1 + name_size > end) {
            r.problems.push_back("key list at " + hex(at, 4) + ": name runs past its table");
            return;
        }
        title += " after " + prefix_label(r.bytes.subspan(at + 1, name_size));
    }
    const std::size_t head = at + 1 + name_size;
    if (!r.has(head, 2) || head + 2 > end) {
        r.problems.push_back("key list at " + hex(at, 4) + " runs past its table");
        return;
    }
    const std::size_t count = r.u16(head);
    std::printf("%s: %zu\n", title.c_str(), count);
    if (count == 0) return;
    // Each key takes six bytes, but not side by side: all two-byte key codes come first, then all
    // four-byte actions. With `head` at 7 and two keys, the codes are at 9 and 11, the actions at
    // 13 and 17, and the list ends at 21.
    if (!r.has(head + 2, 6 * count) || head + 2 + 6 * count > end) {
        r.problems.push_back("key list at " + hex(at, 4) + ": " + std::to_string(count) + " keys run past its table");
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned key = r.u16(head + 2 + 2 * i);
        const std::uint32_t action = r.u32(head + 2 + 2 * count + 4 * i);
        std::printf("    %s %s\n", key_label(key).c_str(), action_text(action, body).c_str());
    }
    // A second pass, so that the list's own keys print together before the lists they lead to.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t action = r.u32(head + 2 + 2 * count + 4 * i);
        if (!(action & kPrefixLink)) continue;
        // Links are followed from the first list only. This also ends the recursion when a list
        // links back to itself.
        if (depth > 0) {
            r.problems.push_back("key list at " + hex(at, 4) + ": a prefix inside a list of second keys");
            continue;
        }
        print_list(r, body + (action & ~kPrefixLink), body, end, depth + 1);
    }
}

}  // namespace

void print_key_tables(std::span<const std::uint8_t> tables, std::vector<std::string>& problems) {
    if (tables.empty()) return;
    Reader r{tables, problems};
    if (!r.has(0, 2)) {
        problems.push_back("tables section shorter than its table count");
        return;
    }
    const unsigned count = r.u16(0);
    std::printf("key tables: %u\n", count);
    std::size_t at = 2;
    for (unsigned t = 0; t < count; ++t) {
        if (!r.has(at, 4)) {
            problems.push_back("key table " + std::to_string(t) + " at " + hex(at, 4) + " runs past the section");
            return;
        }
        const unsigned word = r.u16(at);
        // The top bit is a flag, the rest the length with the four header bytes included: 0x8014
        // is a key definition of 20 bytes.
        const std::size_t length = word & 0x7FFF;
        if (length < 4 || !r.has(at, length)) {
            problems.push_back("key table " + std::to_string(t) + " at " + hex(at, 4) + ": length " +
                               std::to_string(length) + " does not fit the section");
            return;
        }
        std::printf("table %u at %s: %zu bytes, %s\n", t, hex(at, 4).c_str(), length,
                    (word & 0x8000) ? "key definition" : "default");
        print_list(r, at + 4, at + 4, at + length, 0);
        // Steps by the stated length, so a problem inside one table does not stop the listing of
        // the next.
        at += length;
    }
    if (at != tables.size())
        problems.push_back("tables section: " + std::to_string(tables.size() - at) + " bytes after its last table");
}
