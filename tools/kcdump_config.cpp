/*
 * Lists a configuration area, the fixed block of bytes at the head of an interface file, and then
 * works out where the sections behind it lie. Values are read straight from the area by offset.
 * Settings get their names from a map of slot offset to catalogue variables and are compared with
 * a freshly built factory area. The interface printer runs the header and settings listings first,
 * then returns a view whose tables, code and trailing bytes are counted back from the end of the
 * file.
 */
#include "kcdump_config.h"
#include "kcdump_text.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

#include "output/debug_reader.h"
#include "ui/config_area.h"
#include "ui/config_variables.h"

namespace {

using kcdump::escaped;
using kcdump::hex;
using kcdump::quoted;

using kc32::AreaBytes;

// A 32-byte set as its members, runs written as ranges: "set 4 8 48-57".
std::string set_text(std::string_view bytes) {
    // Member i is bit i % 8 of byte i / 8, lowest bit first, so member 57 is bit 1 of byte 7. No
    // bits set gives plain "set".
    std::string out = "set";
    const int n = static_cast<int>(bytes.size()) * 8;
    // The i < n test also covers the run loop below, which asks for member n when a run reaches
    // the last bit.
    auto member = [&](int i) { return i < n && (static_cast<unsigned char>(bytes[static_cast<std::size_t>(i / 8)]) >> (i % 8)) & 1; };
    for (int i = 0; i < n; ++i) {
        if (!member(i)) continue;
        // j moves to the last member of the run starting at i. A run of two is already written as
        // a range, "4-5", and a lone member as a number only.
        int j = i;
        while (member(j + 1)) ++j;
        out += " " + std::to_string(i) + (j > i ? "-" + std::to_string(j) : "");
        // Continue after the run, so its members are not listed again one by one.
        i = j;
    }
    return out;
}

std::string position_text(std::uint32_t value) {
    // All ones marks an unused position. Other values above 0xFFFF cannot be four-digit positions
    // and are shown as signed numbers, so 0xFFFFFFFE reads "invalid -2".
    if (value == 0xFFFFFFFFu) return "none";
    return value <= 0xFFFF ? hex(value, 4) : "invalid " + std::to_string(static_cast<std::int32_t>(value));
}

// The names owning each slot offset, joined by ", ".
std::map<int, std::string> slot_owners() {
    std::map<int, std::string> owners;
    for (const kc32::ConfigVariable& v : kc32::config_catalogue()) {
        // Variables flagged kCfgByCommand and those with storage 0 are left out, so offset 0 never
        // gets an owner here.
        if ((v.flags & kc32::kCfgByCommand) || v.storage == 0) continue;
        // The lookup creates an empty string for a new offset. Variables sharing a slot are then
        // joined in catalogue order, with no comma before the first.
        std::string& s = owners[v.storage];
        s += (s.empty() ? "" : ", ") + std::string(v.name);
    }
    return owners;
}

// A FAT date and time as "YYYY-MM-DD HH:MM:SS", "none" when both are 0.
std::string fat_text(int date, int time) {
    // Without this test two zero words would print as "1980-00-00 00:00:00".
    if (date == 0 && time == 0) return "none";
    char buf[32];
    // The date packs years since 1980, month and day in 7, 4 and 5 bits; the time packs hour,
    // minute and half seconds in 5, 6 and 5 bits. Date 0x5A21 with time 0x645C gives "2025-01-01
    // 12:34:56".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                  time >> 11, (time >> 5) & 63, (time & 31) * 2);
    return buf;
}

// What a burn-in records in the area: nothing is shown while all of it is zero, as in a
// compiled interface.
void print_burn_in_records(const AreaBytes& a) {
    const auto first = a.begin() + kc32::kAreaBaseSizeAt;
    const auto last = a.begin() + kc32::kAreaHeaderSize;
    // One nonzero byte anywhere from the base size to the end of the header brings out all the
    // lines, so some of them may still read 0 or "none".
    if (std::all_of(first, last, [](std::uint8_t b) { return b == 0; })) return;
    std::printf("base size: %lu\n", static_cast<unsigned long>(kc32::area_u32(a, kc32::kAreaBaseSizeAt)));
    std::printf("settings burned in: %s\n",
                fat_text(kc32::area_u16(a, kc32::kAreaSettingsDateAt), kc32::area_u16(a, kc32::kAreaSettingsTimeAt)).c_str());
    std::printf("interface burned in: %s\n",
                fat_text(kc32::area_u16(a, kc32::kAreaInterfaceDateAt), kc32::area_u16(a, kc32::kAreaInterfaceTimeAt)).c_str());
    std::printf("interface length: %lu\n", static_cast<unsigned long>(kc32::area_u32(a, kc32::kAreaInterfaceLengthAt)));
    const auto name = a.begin() + kc32::kAreaInterfaceNameAt;
    // The name ends at its first zero byte; a name filling the whole field has none, and the
    // search then stops at the field's end.
    const auto end = std::find(name, name + kc32::kAreaInterfaceNameSize, 0);
    std::printf("interface source: %s\n",
                quoted(std::string_view(reinterpret_cast<const char*>(&*name), static_cast<std::size_t>(end - name))).c_str());
}

}  // namespace

void print_area_header(const AreaBytes& a) {
    std::printf("configuration area: version 0x%s, kind %d\n", hex(static_cast<unsigned long>(kc32::area_u16(a, kc32::kAreaVersionAt)), 4).c_str(),
                a[kc32::kAreaKindAt]);
    // The order of these names must match the order of the four 32-bit positions stored from
    // kAreaSpecialsAt.
    const char* special_names[4] = {"Main", "WhenLoaded", "WhenPurged", "MainMenu"};
    for (int i = 0; i < 4; ++i)
        std::printf("%s: %s\n", special_names[i], position_text(kc32::area_u32(a, kc32::kAreaSpecialsAt + 4 * i)).c_str());
    for (int i = 0; i < 4; ++i) {
        // A table entry takes six bytes: a 16-bit size, then a 32-bit offset at + 2.
        const int at = kc32::kAreaSectionsAt + 6 * i;
        std::printf("section %d: size %d, offset %lu\n", i, kc32::area_u16(a, at),
                    static_cast<unsigned long>(kc32::area_u32(a, at + 2)));
    }
    std::printf("KeyAssignments: %s\n", position_text(kc32::area_u32(a, kc32::kAreaKeyAssignmentsAt)).c_str());
    std::printf("PromptKeys: %s\n", position_text(kc32::area_u32(a, kc32::kAreaPromptKeysAt)).c_str());
    print_burn_in_records(a);
}

void print_area_settings(const AreaBytes& a) {
    const AreaBytes factory = kc32::factory_area();
    const std::map<int, std::string> owners = slot_owners();
    // A slot that no catalogue variable owns is still listed, under its kind and index, such as
    // "(integer slot 5)".
    auto owner = [&](int offset, const char* kind, int index) {
        auto it = owners.find(offset);
        return it != owners.end() ? it->second : "(" + std::string(kind) + " slot " + std::to_string(index) + ")";
    };
    std::printf("settings (* differs from the factory default):\n");
    for (const kc32::StringSlot& s : kc32::string_slots()) {
        // These two slots hold bit sets instead of text, so they are shown as member lists.
        const bool is_set = s.index == 16 || s.index == 17;  // VarTabs, WordSet
        auto show = [&](const AreaBytes& area) {
            const std::string_view text = kc32::string_slot_text(area, s);
            return is_set ? set_text(text) : quoted(text);
        };
        const std::string now = show(a), was = show(factory);
        // The word at the slot's offset is its maximum length. A wrong length marks the setting
        // too, even when the text equals the default.
        const bool changed = now != was || kc32::area_u16(a, s.offset) != s.max_length;
        std::printf("%c %s = %s", changed ? '*' : ' ', owner(s.offset, "string", s.index).c_str(), now.c_str());
        if (changed) std::printf(" (default %s)", was.c_str());
        if (kc32::area_u16(a, s.offset) != s.max_length)
            std::printf(" (maximum length %d, expected %d)", kc32::area_u16(a, s.offset), s.max_length);
        std::printf("\n");
    }
    for (const kc32::IntSlot& s : kc32::int_slots()) {
        const int now = kc32::area_u16(a, s.offset), was = kc32::area_u16(factory, s.offset);
        std::printf("%c %s = %d", now != was ? '*' : ' ', owner(s.offset, "integer", s.index).c_str(), now);
        if (now != was) std::printf(" (default %d)", was);
        std::printf("\n");
    }
}

// The file must be at least as long as the area, since the whole area is copied out before
// anything is checked.
kc32::MacroFileView print_interface_file(std::span<const std::uint8_t> file, std::vector<std::string>& problems) {
    AreaBytes a{};
    std::copy_n(file.begin(), a.size(), a.begin());
    print_area_header(a);
    print_area_settings(a);

    // The file holds the area, the dollar area, section 0 and section 2; the dollar sizes are
    // not recorded in this form, so the sections are found from the end of the file.
    kc32::MacroFileView v;
    // Positions become signed here, so the all-ones "none" value turns into -1.
    for (int i = 0; i < 4; ++i)  // the main menu's record is decoded from here
        v.specials[i] = static_cast<std::int32_t>(kc32::area_u32(a, kc32::kAreaSpecialsAt + 4 * i));
    const std::span<const std::uint8_t> body = file.subspan(a.size());
    const std::size_t t = static_cast<std::size_t>(kc32::area_u16(a, kc32::kAreaSectionsAt));
    // Section 2's size lies at + 12, two six-byte entries into the table.
    const std::size_t c = static_cast<std::size_t>(kc32::area_u16(a, kc32::kAreaSectionsAt + 12));
    // This check keeps the subtraction for the dollar size from wrapping when no debugger
    // information is found. On failure the view goes back with only its special positions filled
    // in.
    if (t + c > body.size()) {
        problems.push_back("the sections of the area's table do not fit in the file");
        return v;
    }
    // Debugger information (-v) follows the code; the dollar area is what the rest leaves.
    const std::size_t debug = kc32::find_debug_info(body, t + c);
    const std::size_t end = debug == std::string::npos ? body.size() : debug;
    // With a body of 1000 bytes, t = 100, c = 600 and debugger information at 900, the dollar area
    // takes 200 bytes, the tables start at 200, the code at 300 and the trailing part at 900.
    const std::size_t dollar = end - t - c;
    std::printf("dollar area: %zu bytes\n", dollar);
    v.has_tables = true;
    v.tables = body.subspan(dollar, t);
    v.has_code = true;
    v.code = body.subspan(dollar + t, c);
    v.trailing = body.subspan(end);
    return v;
}
