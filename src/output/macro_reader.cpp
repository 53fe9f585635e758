/*
 * Turns the raw bytes of a compiled macro or interface blob into a MacroFileView whose spans point
 * into the caller's buffer, so that buffer must outlive the view. Reading a macro file checks the
 * header first, then walks the dollar area and the three sections in file order, stopping at the
 * first part that does not fit. An interface blob takes a shorter path that relies on its size
 * test having passed beforehand. Both paths share the publics list walk, which appends to the
 * view's entries and problems.
 */
#include "output/macro_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/compiled_macro.h"
#include "output/editor_contract.h"
#include "ui/config_area.h"

namespace kc32 {

namespace {

// Low byte first: bytes 34 12 (hex) give 0x1234. The result lies in 0 to 65535, never negative, so
// callers can cast it to size_t. Nothing checks the range here; both bytes must exist.
int u16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// Each byte is widened to unsigned before its shift, because a plain byte promotes to int and a
// top byte of 0x80 or more would be shifted into the sign bit.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Offsets are 16-bit values widened with their sign: the low 16 bits are the offset.
bool offset_matches(std::int32_t stored, std::size_t expected) {
    // An expected offset of 40000 must be stored as -25536 (40000 - 65536), and one of 70000 as
    // 4464, since only its low 16 bits count.
    return stored == static_cast<std::int16_t>(expected & 0xFFFF);
}

std::string truncated(const char* what, std::size_t need, std::size_t have) {
    return std::string("truncated ") + what + ": " + std::to_string(need) + " bytes needed, " +
           std::to_string(have) + " present";
}

// The entries of a publics list whose head has been read.
void read_publics(MacroFileView& v) {
    // The caller must have made sure that the list holds at least its head, since both fields are
    // read unchecked.
    std::span<const std::uint8_t> p = v.publics;
    v.publics_size_field = u16(p, 0);
    v.publics_count_field = u16(p, 2);
    // A wrong size field is only reported; the walk below is bounded by the real length of the
    // section.
    if (static_cast<std::size_t>(v.publics_size_field) != p.size())
        v.problems.push_back("publics: size field " + std::to_string(v.publics_size_field) + ", section holds " +
                             std::to_string(p.size()));
    std::size_t at = kPublicsHeadSize;
    while (at < p.size()) {
        if (p.size() - at < static_cast<std::size_t>(kPublicEntryFixed)) {
            v.problems.push_back("publics: entry at " + std::to_string(at) + " cut off by the end of the list");
            return;
        }
        // The stored size leaves out its own two bytes: a stored 17 means that the next entry
        // starts 19 bytes further on.
        std::size_t entry_size = static_cast<std::size_t>(u16(p, at)) + 2;
        std::size_t name_size = p[at + 13];
        // The size is stated twice, by the entry and by its name length. When they disagree the
        // start of the next entry is unknown, so the walk ends and keeps the entries read so far.
        if (entry_size != kPublicEntryFixed + name_size) {
            v.problems.push_back("publics: entry at " + std::to_string(at) + " has size " +
                                 std::to_string(entry_size - 2) + " but a name of " + std::to_string(name_size) +
                                 " bytes");
            return;
        }
        // Must come before the name is copied: the earlier check covered only the fixed part, and
        // the name could still run past the end.
        if (entry_size > p.size() - at) {
            v.problems.push_back("publics: entry at " + std::to_string(at) + " cut off by the end of the list");
            return;
        }
        PublicRecord r;
        r.offset = static_cast<int>(at);
        r.position = u16(p, at + 2);
        r.kind = p[at + 4];
        r.reserved_zero = std::all_of(p.begin() + static_cast<std::ptrdiff_t>(at + 5),
                                      p.begin() + static_cast<std::ptrdiff_t>(at + 13),
                                      [](std::uint8_t b) { return b == 0; });
        r.name.assign(reinterpret_cast<const char*>(p.data() + at + 14), name_size);
        v.entries.push_back(std::move(r));
        // The step is at least 2, so the loop always ends.
        at += entry_size;
    }
    // Reached only when the walk came to the end of the list; a broken entry returns earlier and
    // is not reported a second time as a wrong count.
    if (static_cast<std::size_t>(v.publics_count_field) != v.entries.size())
        v.problems.push_back("publics: count field " + std::to_string(v.publics_count_field) + ", list holds " +
                             std::to_string(v.entries.size()) + " entries");
}

// Why the header read into `v` does not describe a stand-alone compiled macro file, or empty
// when it does: the signature, the kind, the first dollar line inside its area, and every
// section starting where the ones before it end.
std::string header_problem(const MacroFileView& v) {
    if (!std::equal(v.signature.begin(), v.signature.end(), editor::kAreaSignature.begin()))
        return "not a compiled macro file: the signature does not match";
    if (v.kind != 0) return "not a stand-alone compiled macro: kind " + std::to_string(v.kind);
    // Besides being a consistency check, this keeps the later subtraction of text size from area
    // size from wrapping around.
    if (v.dollar_text_size > static_cast<std::uint32_t>(v.dollar_area_size))
        return "not a consistent compiled macro file: dollar area: text of " + std::to_string(v.dollar_text_size) +
               " bytes in an area of " + std::to_string(v.dollar_area_size);
    // Offsets count from the start of the first section, not of the file. Sizes 100 and 40000
    // require the stored offsets 0, 100 and -25436, the last being 40100 in signed 16 bits.
    std::size_t expected_offset = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!offset_matches(v.sections[i].offset, expected_offset))
            return "not a consistent compiled macro file: section " + std::to_string(i) + ": offset " +
                   std::to_string(v.sections[i].offset) + ", " + std::to_string(expected_offset) +
                   " expected after the sections before it";
        expected_offset += static_cast<std::size_t>(v.sections[i].size);
    }
    return {};
}

}  // namespace

MacroFileView read_macro_file(std::span<const std::uint8_t> file) {
    MacroFileView v;
    // All the fixed-position reads below, which reach byte 49, depend on this check.
    if (file.size() < static_cast<std::size_t>(kMacroHeaderSize)) {
        v.problems.push_back("not a compiled macro file: " + std::to_string(file.size()) +
                             " bytes, shorter than the " + std::to_string(kMacroHeaderSize) + "-byte header");
        return v;
    }
    std::copy(file.begin(), file.begin() + 7, v.signature.begin());
    v.version = u16(file, 7);
    v.kind = file[9];
    for (std::size_t i = 0; i < 4; ++i) v.specials[i] = static_cast<std::int32_t>(u32(file, 10 + 4 * i));
    // Each table entry takes six bytes, a 16-bit size and then a 32-bit offset: the sizes are at
    // 26, 32 and 38.
    for (std::size_t i = 0; i < 3; ++i)
        v.sections[i] = {u16(file, 26 + 6 * i), static_cast<std::int32_t>(u32(file, 28 + 6 * i))};
    v.dollar_area_size = u16(file, 44);
    v.dollar_text_size = u32(file, 46);
    // On failure the header fields already read stay in the view, so has_header must be tested
    // before they are relied on.
    if (std::string problem = header_problem(v); !problem.empty()) {
        v.problems.push_back(std::move(problem));
        return v;
    }
    v.has_header = true;

    // The dollar area.
    std::size_t at = kMacroHeaderSize;
    std::size_t area = static_cast<std::size_t>(v.dollar_area_size);
    // Written as a subtraction from the file size, which cannot wrap because `at` never passes the
    // end.
    if (file.size() - at < area) {
        v.problems.push_back(truncated("dollar area", area, file.size() - at));
        return v;
    }
    v.has_dollar_area = true;
    v.dollar_text = file.subspan(at, v.dollar_text_size);
    v.dollar_table = file.subspan(at + v.dollar_text_size, area - v.dollar_text_size);
    at += area;

    // The three arrays run parallel to the section table; index 1 is the publics list, which the
    // loop singles out.
    const char* names[3] = {"tables section", "publics list", "code image"};
    std::span<const std::uint8_t>* parts[3] = {&v.tables, &v.publics, &v.code};
    bool* present[3] = {&v.has_tables, &v.has_publics, &v.has_code};
    for (std::size_t i = 0; i < 3; ++i) {
        std::size_t size = static_cast<std::size_t>(v.sections[i].size);
        // A section that does not fit ends the reading, as the place of those after it depends on
        // its size.
        if (file.size() - at < size) {
            v.problems.push_back(truncated(names[i], size, file.size() - at));
            return v;
        }
        *parts[i] = file.subspan(at, size);
        *present[i] = true;
        at += size;
        // Parsed before the next section is looked at, which keeps the problems in file order.
        // Damage inside the list does not stop the code image from being read.
        if (i == 1) {
            if (size == 0) {
                v.problems.push_back("publics: the list is missing");
            } else if (size < static_cast<std::size_t>(kPublicsHeadSize)) {
                v.problems.push_back(truncated("publics head", kPublicsHeadSize, size));
            } else {
                read_publics(v);
            }
        }
    }
    v.trailing = file.subspan(at);
    return v;
}

bool is_interface_file(std::span<const std::uint8_t> file) {
    const auto& sig = editor::kAreaSignature;
    // The length is tested first, so the signature and kind bytes are read only when present.
    // Bytes after the area are accepted.
    return file.size() >= static_cast<std::size_t>(editor::kAreaSize) && std::equal(sig.begin(), sig.end(), file.begin()) &&
           file[kAreaKindAt] == kAreaKindFile;
}

bool is_settings_file(std::span<const std::uint8_t> file) {
    return file.size() == static_cast<std::size_t>(editor::kAreaSize) && is_interface_file(file);
}

namespace {

// The three section sizes of a configuration area's header.
std::array<std::size_t, 3> area_section_sizes(std::span<const std::uint8_t> file) {
    std::array<std::size_t, 3> sizes{};
    // Takes only the size from each six-byte entry; the stored offsets are not looked at.
    for (std::size_t i = 0; i < 3; ++i) sizes[i] = static_cast<std::size_t>(u16(file, kAreaSectionsAt + 6 * i));
    return sizes;
}

}  // namespace

bool is_interface_blob(std::span<const std::uint8_t> file) {
    const auto& sig = editor::kAreaSignature;
    if (file.size() < static_cast<std::size_t>(kAreaHeaderSize) || !std::equal(sig.begin(), sig.end(), file.begin()))
        return false;
    const auto sizes = area_section_sizes(file);
    // Demands an exact match: one byte missing or left over makes the answer false.
    return kAreaHeaderSize + sizes[0] + sizes[1] + sizes[2] == file.size();
}

// Call only after is_interface_blob has returned true for the same bytes; the header reads and the
// subspans below are not checked again.
MacroFileView read_interface_blob(std::span<const std::uint8_t> blob) {
    MacroFileView v;
    for (std::size_t i = 0; i < 4; ++i) v.specials[i] = static_cast<std::int32_t>(u32(blob, kAreaSpecialsAt + 4 * i));
    const auto sizes = area_section_sizes(blob);
    std::size_t at = kAreaHeaderSize;
    v.has_tables = v.has_publics = v.has_code = true;
    v.tables = blob.subspan(at, sizes[0]);
    // `at` moves to the start of the publics list inside this argument, and the next line counts
    // from there. With sizes 10, 20 and 30 the parts begin 0, 10 and 30 bytes after the header.
    v.publics = blob.subspan(at += sizes[0], sizes[1]);
    v.code = blob.subspan(at + sizes[1], sizes[2]);
    // An empty list is reported as a truncated head here, whereas read_macro_file calls it
    // missing.
    if (v.publics.size() < static_cast<std::size_t>(kPublicsHeadSize)) {
        v.problems.push_back(truncated("publics head", kPublicsHeadSize, v.publics.size()));
    } else {
        read_publics(v);
    }
    return v;
}

// Appends to `bytes` without clearing it, and after a read error the blocks already read remain
// there.
bool read_whole_file(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    std::uint8_t block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
    // A read of zero bytes means either the end of the file or an error; only ferror tells them
    // apart.
    bool failed = std::ferror(f) != 0;
    // The reason is taken before fclose, which may change errno.
    if (failed) error = std::strerror(errno);
    std::fclose(f);
    return !failed;
}

}  // namespace kc32
