// The compiled macro file: the list of public procedures, built after the last declaration,
// and the writer of the file the editor loads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kc32 {

struct Compilation;

inline constexpr int kMacroHeaderSize = 50;
inline constexpr int kPublicsHeadSize = 4;
inline constexpr int kPublicsLimit = 8000;  // the whole list stays below this many bytes
inline constexpr int kPublicEntryFixed = 14;  // an entry's bytes besides its name

// Kinds of a public entry.
inline constexpr std::uint8_t kPublicPlain = 0;
inline constexpr std::uint8_t kPublicMain = 1;      // the entry "++main++"
inline constexpr std::uint8_t kPublicProtected = 2;

inline constexpr std::string_view kMainEntryName = "++main++";

// The publics list exactly as it is written: a 4-byte head (size, count), then the entries.
// The head is kept current with every entry, so the list is complete at any moment.
struct PublicsList {
    std::vector<std::uint8_t> bytes = {kPublicsHeadSize, 0, 0, 0};
    int count = 0;

    int size() const { return static_cast<int>(bytes.size()); }
};

// One entry of the section table: a 16-bit size and the offset from the first byte of
// section 0.
struct SectionEntry {
    int size = 0;
    int offset = 0;
};

// Fills c.publics after the declaration loop: "++main++" first when code was produced, then
// every public Symbol of the global table in name order. A list that would reach 8000 bytes
// is "Too many publics" (315), which ends the run.
void build_publics(Compilation& c);

// Appends one entry to the publics list (315 when it would reach the limit).
void add_public_entry(Compilation& c, std::string_view name, int position, std::uint8_t kind);

// The section table of the stand-alone form: tables, publics, code, then an empty fourth
// entry; offsets follow each other without padding.
std::array<SectionEntry, 4> section_table(int tables_size, int publics_size, int code_size);

// The 50-byte header of the stand-alone form. `specials` are the image positions of Main,
// WhenLoaded, WhenPurged and MainMenu (-1 for each one not defined); offsets are stored as
// 16-bit values widened with their sign.
std::array<std::uint8_t, kMacroHeaderSize> macro_header(const std::array<std::int32_t, 4>& specials,
                                                        const std::array<SectionEntry, 4>& sections,
                                                        int dollar_text_size, int dollar_table_size);

// The header fields of the configuration area filled at the end of every compilation: the
// positions of the specials, the section table (offsets widened without sign), the positions
// of the help text "KeyAssignments" and of the key definition "PromptKeys" (-1 when absent).
void fill_area_header(Compilation& c, const std::array<std::int32_t, 4>& specials,
                      const std::array<SectionEntry, 4>& sections);

// Writes the compiled macro file at the end of a compilation; writes nothing when an error
// was reported. After a configuration section the file takes the user-interface form, headed
// by the configuration area. The file keeps its deletion mark until its last byte is written, so a run
// that ends on a write error leaves no file under the macro name.
void write_compiled_macro(Compilation& c);

}  // namespace kc32
