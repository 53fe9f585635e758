// kcdump: decodes a menu record. Image addresses are shown as four hexadecimal digits, like
// the lines of the disassembly; texts between double quotes.
#include "kcdump_menus.h"
#include "kcdump_text.h"

#include <cstdio>
#include <string_view>

#include "codegen/disassemble.h"
#include "symbols/key_names.h"

namespace {

using kcdump::escaped;
using kcdump::hex;
using kcdump::quoted;

constexpr std::uint8_t kMenuMark = 0xF7;
constexpr unsigned kHistoryCode = 0x0002;
constexpr unsigned kShowKeys = 0x0100;
constexpr unsigned kMenuBar = 0x0020;
constexpr std::uint32_t kFlagsCode = 0x10000000;
constexpr std::uint32_t kInfo = 0x1000000;
constexpr std::uint32_t kEnabling = 0x4000000;
constexpr std::uint32_t kAction = 0x2000000;
// Action numbers from 256 on are image addresses with 256 added; smaller ones are built-in
// actions.
constexpr unsigned kImageAction = 256;

// Reads the record front to back; `ok` turns false at the first field past the image.
struct Cursor {
    std::span<const std::uint8_t> image;
    std::size_t at;
    bool ok = true;

    // Checks that n more bytes exist. The subtraction form cannot overflow, as `at` is tested
    // first. Once `ok` is false it stays false, later reads give 0 or an empty span without
    // moving, and a caller can read many fields and check once.
    bool need(std::size_t n) {
        if (ok && (at > image.size() || n > image.size() - at)) ok = false;
        return ok;
    }
    unsigned u8() { return need(1) ? image[at++] : 0; }
    unsigned u16() {
        if (!need(2)) return 0;
        const unsigned v = image[at] | (image[at + 1] << 8);
        at += 2;
        return v;
    }
    std::uint32_t u32() {
        // The low half is read in its own statement, because the operands of | have no fixed order
        // of evaluation.
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16);
    }
    std::span<const std::uint8_t> bytes(std::size_t n) {
        if (!need(n)) return {};
        auto s = image.subspan(at, n);
        at += n;
        return s;
    }
    // A length byte, then that many bytes.
    std::span<const std::uint8_t> counted() { return bytes(u8()); }
};

std::string action_text(unsigned action) {
    // Action 0x0234 is shown as "code 0134", 0x100 less.
    if (action >= kImageAction) return "code " + hex(action - kImageAction, 4);
    std::string_view name = kc32::catalogue_builtin_name(static_cast<int>(action));
    if (name.empty()) return "action " + std::to_string(action);
    return std::string(name);
}

// The key names at `position`: per key an optional modifier number and a name, a blank
// between two keys, a zero byte at the end.
std::string key_names_at(std::span<const std::uint8_t> image, unsigned position) {
    // 0xFFFF stands for no keys. The names lie elsewhere in the image and are read without moving
    // the record's cursor.
    if (position == 0xFFFF) return "none";
    std::string out;
    for (std::size_t i = position; i < image.size(); ++i) {
        const std::uint8_t ch = image[i];
        if (ch == 0) return hex(position, 4) + " \"" + out + "\"";
        // Zero has already ended the text, so a small byte here is a modifier number and is
        // replaced by its word; other bytes are characters of the name or the blank between keys.
        if (ch < kc32::kModifierWords.size())
            out += std::string(kc32::kModifierWords[ch]) + " ";
        else
            out += static_cast<char>(ch);
    }
    return hex(position, 4) + " <runs past the image>";
}

std::string hot_keys(std::span<const std::uint8_t> keys) {
    std::string out;
    // A zero byte means the item has no hot key and shows as "-", which keeps the list in step
    // with the items: f, 0, q gives " f - q".
    for (std::uint8_t k : keys) out += k == 0 ? std::string(" -") : " " + std::string(1, static_cast<char>(k));
    return out;
}

// Reads one item at the cursor. Optional fields take up bytes only when their flag is set, so each
// must be read in this order and under its own flag, or all that follows is misread.
void print_item(Cursor& r, int number, unsigned menu_flags) {
    const std::uint32_t flags = r.u32();
    std::string line = "  item " + std::to_string(number) + ": flags 0x" + hex(flags, 8);
    if (flags & kFlagsCode) line += ", flags code " + hex(r.u16(), 4);
    const unsigned hot = r.u8();
    const std::string text = quoted(r.counted());
    line += ", hot key " + std::to_string(hot) + ", text " + text;
    if (flags & kInfo) line += ", info " + quoted(r.counted());
    if (flags & kEnabling) {
        // The code comes before the width in the record and needs its own statement to be read
        // first. The width is a signed byte, so 0xFF shows as -1.
        const unsigned code = r.u16();
        line += ", enabling code " + hex(code, 4) + " width " + std::to_string(static_cast<std::int8_t>(r.u8()));
    }
    if (flags & kAction) {
        line += ", action " + action_text(r.u16());
        // The word for the key names exists only if the menu shows keys and the item has an
        // action.
        if (menu_flags & kShowKeys) line += ", keys " + key_names_at(r.image, r.u16());
    }
    // An item cut off by the image's end is not printed; the caller sees `ok` and reports it.
    if (r.ok) std::printf("%s\n", line.c_str());
}

}  // namespace

// Decodes a record from its mark byte through header, name, title and hot keys to the items, all
// with one cursor. The header is printed only when it is complete.
void print_menu_record(std::span<const std::uint8_t> image, long address, std::vector<std::string>& problems) {
    const std::string where = "menu record at " + hex(static_cast<unsigned long>(address), 4);
    Cursor r{image, static_cast<std::size_t>(address)};
    // A negative address is refused before the cursor reads. Past the image the read gives 0,
    // which is not the mark, so both cases end in the same problem.
    if (address < 0 || r.u8() != kMenuMark || !r.ok) {
        problems.push_back(where + ": no menu record there");
        return;
    }
    // Each field goes into its own variable, in record order, since reads placed among the
    // arguments of one call could run in any order.
    const unsigned flags = r.u16();
    const unsigned count = r.u8();
    const unsigned width = r.u8();
    const unsigned history = r.u8();
    const unsigned x = r.u16();
    const unsigned y = r.u16();
    const std::string name = quoted(r.counted());
    const std::string title = quoted(r.counted());
    // One hot key byte per item; a menu bar has a second list of the same length for upper case.
    auto lower = r.bytes(count);
    auto upper = (flags & kMenuBar) ? r.bytes(count) : std::span<const std::uint8_t>();
    const unsigned history_code = (flags & kHistoryCode) ? r.u16() : 0;
    // One test covers all the reads above, because a failed cursor stays failed.
    if (!r.ok) {
        problems.push_back(where + ": runs past the image");
        return;
    }
    std::printf("menu %s %s: flags 0x%s, %u items, width %u, history %u, x %u, y %u, title %s\n",
                hex(static_cast<unsigned long>(address), 4).c_str(), name.c_str(), hex(flags, 4).c_str(), count, width,
                history, x, y, title.c_str());
    std::printf("  hot keys:%s\n", hot_keys(lower).c_str());
    if (flags & kMenuBar) std::printf("  upper case:%s\n", hot_keys(upper).c_str());
    if (flags & kHistoryCode) std::printf("  history code %s\n", hex(history_code, 4).c_str());
    // Stops at the first item that runs past the image. Items printed before it stay in the
    // listing, and the problem is added once after the loop.
    for (unsigned i = 1; i <= count && r.ok; ++i) print_item(r, static_cast<int>(i), flags);
    if (!r.ok) problems.push_back(where + ": runs past the image");
}
