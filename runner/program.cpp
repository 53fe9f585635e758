/*
 * Turns the bytes of a compiled file into a Program. load_program picks the format from the
 * signature, the kind byte, the file size and the caller's name hint, then hands the bytes to the
 * loader for that format. An interface blob goes through the same parser whether it stands alone
 * or ends an executable. Faults found in the file are appended to the problems with their file
 * offset, and the loader returns with whatever it has filled in so far, so a caller has to look at
 * the problems before relying on the image. The integer readers check no bounds; sizes are tested
 * before fields are read.
 */
#include "program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/compiled_macro.h"
#include "output/debug_reader.h"
#include "output/editor_contract.h"
#include "output/macro_reader.h"
#include "ui/config_area.h"
#include "ui/text_packing.h"

namespace kcrun {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Little-endian, whatever the host: bytes 34 12 give 0x1234. The caller must know that both bytes
// are present, since indexing a span checks nothing.
unsigned u16(Bytes b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t u32(Bytes b, std::size_t at) { return u16(b, at) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16); }

// The size test comes first because std::equal takes its length from the signature alone and would
// read past the end of a short file.
bool has_signature(Bytes b, std::size_t at) {
    const auto& sig = kc32::editor::kAreaSignature;
    return b.size() >= at + sig.size() && std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// The section table of a configuration area at `area`: sizes and offsets (widened without
// sign) of the tables, the publics and the code.
struct AreaSections {
    // Index 0 is the tables, 1 the publics and 2 the code. Offsets count from the start of the
    // first section, not from the start of the file.
    std::array<unsigned, 3> size{};
    std::array<std::uint32_t, 3> offset{};
};

// Each table entry takes 6 bytes, a 16-bit size followed by a 32-bit offset, so the offset of
// section 1 is read 8 bytes into the table. The caller makes sure the area header is complete.
AreaSections area_sections(Bytes b, std::size_t area) {
    AreaSections s;
    for (std::size_t i = 0; i < 3; ++i) {
        s.size[i] = u16(b, area + kc32::kAreaSectionsAt + 6 * i);
        s.offset[i] = u32(b, area + kc32::kAreaSectionsAt + 6 * i + 2);
    }
    return s;
}

// Reads 16 bytes, four signed 32-bit values, and remembers where they began. The caller guarantees
// that they lie inside the file.
void read_specials(Program& p, Bytes b, std::size_t at) {
    p.specials_offset = at;
    for (std::size_t i = 0; i < 4; ++i) p.specials[i] = static_cast<std::int32_t>(u32(b, at + 4 * i));
}

void add(Program& p, std::size_t offset, std::string text) { p.problems.push_back({offset, std::move(text)}); }

// Checks that the sections follow each other without gaps, as every writer lays them out.
bool sections_consistent(Program& p, const AreaSections& s, std::size_t area) {
    // Each offset must equal the sum of the sizes before it: sizes 100, 20 and 500 require offsets
    // 0, 100 and 120. Only the first mismatch is reported, as the later ones would follow from it.
    std::uint32_t expected = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (s.offset[i] != expected) {
            add(p, area + kc32::kAreaSectionsAt + 6 * i + 2,
                "section " + std::to_string(i) + ": offset " + std::to_string(s.offset[i]) + ", " +
                    std::to_string(expected) + " expected after the sections before it");
            return false;
        }
        expected += s.size[i];
    }
    return true;
}

// `list` is the publics section alone, while `file_offset` is its place in the file, so that
// problems and entries carry file positions. The flag is set before any check: a damaged list
// still counts as present, and entries read before the damage are kept.
void read_publics_list(Program& p, Bytes list, std::size_t file_offset) {
    p.has_publics = true;
    if (list.size() < static_cast<std::size_t>(kc32::kPublicsHeadSize)) {
        add(p, file_offset, "publics list of " + std::to_string(list.size()) + " bytes, shorter than its head");
        return;
    }
    // A wrong size field is reported but does not stop the reading: the walk below is bounded by
    // the section's real size, not by this field.
    if (u16(list, 0) != list.size())
        add(p, file_offset, "publics: size field " + std::to_string(u16(list, 0)) + ", section holds " +
                                std::to_string(list.size()));
    std::size_t at = kc32::kPublicsHeadSize;
    std::size_t count = 0;
    while (at < list.size()) {
        // The fixed part is tested first, so the length field is read only when it is there. That
        // field leaves out its own two bytes, hence the + 2.
        if (list.size() - at < static_cast<std::size_t>(kc32::kPublicEntryFixed) ||
            list.size() - at < u16(list, at) + 2u) {
            add(p, file_offset + at, "publics: entry cut off by the end of the list");
            return;
        }
        std::size_t name_size = list[at + 13];
        // The entry's length and the name's length byte state the same thing twice. When they
        // disagree there is no telling where the next entry starts, so the walk ends here.
        if (u16(list, at) + 2u != kc32::kPublicEntryFixed + name_size) {
            add(p, file_offset + at, "publics: entry size " + std::to_string(u16(list, at)) +
                                         " does not match its name of " + std::to_string(name_size) + " bytes");
            return;
        }
        PublicProc e;
        e.position = static_cast<int>(u16(list, at + 2));
        e.kind = list[at + 4];
        e.offset = file_offset + at;
        e.name.assign(reinterpret_cast<const char*>(list.data() + at + 14), name_size);
        // An entry of unknown kind is still added to the list, since its size is sound and the
        // walk can go on to the next one.
        if (e.kind > 2) add(p, file_offset + at + 4, "publics: entry '" + e.name + "' of unknown kind " + std::to_string(e.kind));
        p.publics.push_back(std::move(e));
        at += kc32::kPublicEntryFixed + name_size;
        ++count;
    }
    if (u16(list, 2) != count)
        add(p, file_offset + 2, "publics: count field " + std::to_string(u16(list, 2)) + ", list holds " +
                                    std::to_string(count) + " entries");
}

// The interface blob: the 329-byte area header, then tables, publics and code.
void read_interface_blob(Program& p, Bytes b, std::size_t blob) {
    // This test also keeps the subtraction of `at` from the file size below from wrapping around.
    if (b.size() < blob + kc32::kAreaHeaderSize) {
        add(p, blob, "truncated interface: " + std::to_string(kc32::kAreaHeaderSize) + "-byte header needed, " +
                         std::to_string(b.size() > blob ? b.size() - blob : 0) + " present");
        return;
    }
    // Read before the sections are checked, so the special values are available even when the
    // sections turn out to be inconsistent or truncated.
    read_specials(p, b, blob + kc32::kAreaSpecialsAt);
    AreaSections s = area_sections(b, blob);
    if (!sections_consistent(p, s, blob)) return;
    std::size_t at = blob + kc32::kAreaHeaderSize;
    // Three 16-bit sizes add up to at most 196605, so the sum cannot overflow.
    const std::size_t need = static_cast<std::size_t>(s.size[0]) + s.size[1] + s.size[2];
    if (b.size() - at < need) {
        add(p, b.size(), "truncated interface: sections of " + std::to_string(need) + " bytes, " +
                             std::to_string(b.size() - at) + " present");
        return;
    }
    p.tables.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + s.size[0]));
    p.tables_offset = at;
    at += s.size[0];
    // Problems in the publics do not stop the loading: the code's position follows from the
    // section sizes alone.
    read_publics_list(p, b.subspan(at, s.size[1]), at);
    at += s.size[1];
    p.image.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + s.size[2]));
    p.image_offset = at;
}

// The further dollar lines are packed lines that must fill their part of the dollar area
// exactly.
void check_dollar_table(Program& p, Bytes table, std::size_t file_offset) {
    std::size_t used = 0;
    std::string problem;
    if (!kc32::unpack_text_lines(table, p.dollar_lines, used, problem)) {
        add(p, file_offset, "dollar table: " + problem);
        return;
    }
    // `used` is the number of bytes the unpacker consumed, so the problem points at the first byte
    // left over.
    if (used != table.size())
        add(p, file_offset + used, "dollar table: " + std::to_string(table.size() - used) +
                                       " bytes after the packed lines");
}

// The caller has checked that the whole macro header is present, which the special values at
// offset 10 rely on. The parts follow the header in the order dollar area, tables, publics, code,
// and the three positions computed here are running sums of their sizes.
void load_macro(Program& p, Bytes b) {
    kc32::MacroFileView v = kc32::read_macro_file(b);
    p.kind = FileKind::Macro;
    read_specials(p, b, 10);
    p.dollar_text.assign(v.dollar_text.begin(), v.dollar_text.end());
    std::size_t tables_at = kc32::kMacroHeaderSize + static_cast<std::size_t>(v.dollar_area_size);
    std::size_t publics_at = tables_at + static_cast<std::size_t>(v.sections[0].size);
    std::size_t code_at = publics_at + static_cast<std::size_t>(v.sections[1].size);
    if (!v.has_code) {
        // The reader stops at the first part that is missing; its message names it.
        std::size_t at = !v.has_header ? 0 : !v.has_dollar_area ? kc32::kMacroHeaderSize
                                                                 : std::min(b.size(), code_at);
        for (const std::string& text : v.problems) add(p, at, text);
        return;
    }
    // The dollar area holds the text first and the packed lines after it, so the table's file
    // position is the header size plus the text size.
    check_dollar_table(p, v.dollar_table, kc32::kMacroHeaderSize + v.dollar_text_size);
    p.tables.assign(v.tables.begin(), v.tables.end());
    p.tables_offset = tables_at;
    read_publics_list(p, v.publics, publics_at);
    p.image.assign(v.code.begin(), v.code.end());
    p.image_offset = code_at;
}

// The configuration area at `area`, which the caller knows to be whole.
void keep_settings(Program& p, Bytes b, std::size_t area) {
    p.settings.assign(b.begin() + static_cast<std::ptrdiff_t>(area),
                      b.begin() + static_cast<std::ptrdiff_t>(area + kc32::editor::kAreaSize));
}

// Sections are located backwards from the end of the code. If the code ends at 10000 with 500
// bytes of code and 100 of tables, the code starts at 9500 and the tables at 9400; what lies
// between the configuration area and 9400 is the dollar text.
void load_interface_macro(Program& p, Bytes b) {
    p.kind = FileKind::InterfaceMacro;
    if (b.size() >= static_cast<std::size_t>(kc32::editor::kAreaSize)) keep_settings(p, b, 0);
    read_specials(p, b, kc32::kAreaSpecialsAt);
    AreaSections s = area_sections(b, 0);
    if (!sections_consistent(p, s, 0)) return;
    // No list of publics is written in this form, and the dollar area's size is not recorded:
    // the code image ends the file and the tables section lies just before it.
    const std::size_t need = static_cast<std::size_t>(kc32::editor::kAreaSize) + s.size[0] + s.size[2];
    if (b.size() < need) {
        add(p, b.size(), "truncated user interface: " + std::to_string(need) + " bytes needed, " +
                             std::to_string(b.size()) + " present");
        return;
    }
    // Debugger information (-v) follows the code when present.
    const std::size_t debug = kc32::find_debug_info(b, need);
    const std::size_t end = debug == std::string::npos ? b.size() : debug;
    // With `end` at least `need`, the subtractions below cannot wrap, and the tables cannot start
    // inside the configuration area, so the dollar text is at worst empty.
    if (end < need) {
        add(p, end, "truncated user interface: " + std::to_string(need) + " bytes needed before the debugger information");
        return;
    }
    std::size_t code_at = end - s.size[2];
    std::size_t tables_at = code_at - s.size[0];
    p.dollar_text.assign(b.begin() + kc32::editor::kAreaSize, b.begin() + static_cast<std::ptrdiff_t>(tables_at));
    p.tables.assign(b.begin() + static_cast<std::ptrdiff_t>(tables_at), b.begin() + static_cast<std::ptrdiff_t>(code_at));
    p.tables_offset = tables_at;
    p.image.assign(b.begin() + static_cast<std::ptrdiff_t>(code_at), b.begin() + static_cast<std::ptrdiff_t>(end));
    p.image_offset = code_at;
}

// A different version is only reported and loading goes on. A file too short to hold the field
// gets no message here.
void check_version(Program& p, Bytes b, std::size_t area) {
    if (b.size() >= area + 9 && u16(b, area + kc32::kAreaVersionAt) != kc32::editor::kAreaVersion)
        add(p, area + kc32::kAreaVersionAt, "version " + std::to_string(u16(b, area + kc32::kAreaVersionAt)) +
                                                ", " + std::to_string(kc32::editor::kAreaVersion) + " expected");
}

void load_executable(Program& p, Bytes b, std::size_t area) {
    p.kind = FileKind::Executable;
    check_version(p, b, area);
    if (b.size() < area + kc32::editor::kAreaSize) {
        add(p, area, "configuration area cut off by the end of the file");
        return;
    }
    keep_settings(p, b, area);
    const std::size_t base = u32(b, area + kc32::kAreaBaseSizeAt);
    const std::size_t length = u32(b, area + kc32::kAreaInterfaceLengthAt);
    // In this case the special values come from the configuration area itself; with an interface
    // burned in, they are taken from that interface's own header instead.
    if (base == 0 || length == 0) {
        read_specials(p, b, area + kc32::kAreaSpecialsAt);
        return;  // settings only: no interface was burned in
    }
    // The interface must reach exactly to the end of the file: base 400000 and length 5000 fit
    // only a file of 405000 bytes. Testing `base` against the size first keeps the subtraction
    // from wrapping.
    if (base > b.size() || b.size() - base != length) {
        add(p, area + kc32::kAreaInterfaceLengthAt,
            "burned-in interface of " + std::to_string(length) + " bytes at " + std::to_string(base) +
                " does not end the file of " + std::to_string(b.size()) + " bytes");
        return;
    }
    if (!has_signature(b, base)) {
        add(p, base, "burned-in interface does not begin with the area signature");
        return;
    }
    read_interface_blob(p, b, base);
}

}  // namespace

// There is no default label, so compilers that check switches over enums can point out a kind
// added without a name here.
const char* file_kind_name(FileKind kind) {
    switch (kind) {
        case FileKind::Macro: return "compiled macro";
        case FileKind::InterfaceMacro: return "compiled user interface";
        case FileKind::InterfaceData: return "interface file";
        case FileKind::SettingsData: return "settings file";
        case FileKind::Executable: return "editor executable";
        case FileKind::Unknown: break;
    }
    return "unknown";
}

Program load_program(Bytes b, bool settings_name_hint) {
    Program p;
    // A file under 10 bytes that starts with the signature goes to the search below instead, which
    // finds it at 0 and ends in the message about a cut-off configuration area.
    if (has_signature(b, 0) && b.size() >= 10) {
        check_version(p, b, 0);
        const int kind = b[kc32::kAreaKindAt];
        if (kind == 0 && b.size() >= static_cast<std::size_t>(kc32::kMacroHeaderSize)) {
            load_macro(p, b);
            return p;
        }
        if (b.size() >= static_cast<std::size_t>(kc32::kAreaHeaderSize)) {
            AreaSections s = area_sections(b, 0);
            // The size of a file made of just the header and its three sections, which marks an
            // interface file.
            const std::size_t blob = kc32::kAreaHeaderSize + static_cast<std::size_t>(s.size[0]) + s.size[1] + s.size[2];
            // A settings file and a compiled user interface with nothing but settings are
            // the same bytes: the file's name tells them apart.
            if (b.size() == static_cast<std::size_t>(kc32::editor::kAreaSize) && settings_name_hint) {
                p.kind = FileKind::SettingsData;
                keep_settings(p, b, 0);
                read_specials(p, b, kc32::kAreaSpecialsAt);
                return p;
            }
            // The order of the tests matters: settings files are taken out above, and a file
            // smaller than a full configuration area cannot be a compiled user interface, so it is
            // read as an interface file and any truncation is reported there.
            if (b.size() == blob || b.size() < static_cast<std::size_t>(kc32::editor::kAreaSize)) {
                p.kind = FileKind::InterfaceData;
                read_interface_blob(p, b, 0);
                return p;
            }
            if (kind == kc32::kAreaKindFile) {
                load_interface_macro(p, b);
                return p;
            }
        }
        add(p, kc32::kAreaKindAt, "not a file the runner reads: kind " + std::to_string(kind));
        return p;
    }
    // An executable: the first configuration area inside it.
    const auto& sig = kc32::editor::kAreaSignature;
    auto found = std::search(b.begin(), b.end(), sig.begin(), sig.end());
    if (found == b.end()) {
        add(p, 0, "not a compiled macro file: no signature");
        return p;
    }
    load_executable(p, b, static_cast<std::size_t>(found - b.begin()));
    return p;
}

}  // namespace kcrun
