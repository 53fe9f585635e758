// Reading a compiled macro file back: the header, the dollar area, the sections and the
// publics list, with every inconsistency of a truncated or damaged file described rather
// than trusted. The listing tool is built on it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kc32 {

// A section table entry as stored: the 16-bit size and the 32-bit offset with its sign.
struct StoredSection {
    int size = 0;
    std::int32_t offset = 0;
};

struct PublicRecord {
    int offset = 0;       // of the entry inside the publics list
    int position = 0;     // image position, 16 bits
    int kind = 0;
    bool reserved_zero = true;  // the eight reserved bytes are zero
    std::string name;
};

// Each part is present only when the file holds it completely; `problems` says what is
// wrong, in file order. A file without problems was read completely.
// The header is checked before anything else: when the file is too short for one, its
// signature or kind is wrong, or its fields disagree with each other, `has_header` is false,
// no part is present, and `problems` holds one line saying what the file is not.
struct MacroFileView {
    bool has_header = false;
    std::array<std::uint8_t, 7> signature{};
    int version = 0;
    int kind = 0;
    std::array<std::int32_t, 4> specials{};   // Main, WhenLoaded, WhenPurged, MainMenu
    std::array<StoredSection, 3> sections{};
    int dollar_area_size = 0;                  // a + b
    std::uint32_t dollar_text_size = 0;        // a

    bool has_dollar_area = false;
    std::span<const std::uint8_t> dollar_text;
    std::span<const std::uint8_t> dollar_table;

    bool has_tables = false;
    std::span<const std::uint8_t> tables;

    bool has_publics = false;
    std::span<const std::uint8_t> publics;
    int publics_size_field = 0;
    int publics_count_field = 0;
    std::vector<PublicRecord> entries;

    bool has_code = false;
    std::span<const std::uint8_t> code;
    std::span<const std::uint8_t> trailing;    // after section 2: debugger information

    std::vector<std::string> problems;
};

// Reads the stand-alone form from `file`. The spans view `file`.
MacroFileView read_macro_file(std::span<const std::uint8_t> file);

// True when `file` begins with a whole configuration area of kind 1: a compiled user
// interface, which read_macro_file does not read.
bool is_interface_file(std::span<const std::uint8_t> file);

// True when `file` is a configuration area of kind 1 and nothing else: a settings file
// ("yavcfg.dat").
bool is_settings_file(std::span<const std::uint8_t> file);

// True when `file` is an interface as burn-in appends it and "yavui.dat" holds it: the 329-byte
// header of a configuration area whose section table accounts for the rest of the file.
bool is_interface_blob(std::span<const std::uint8_t> file);

// Reads the tables section, the publics list and the code image of an interface blob; the
// header is left to the caller (`has_header` stays false).
MacroFileView read_interface_blob(std::span<const std::uint8_t> blob);

// Reads the whole file `name` into `bytes`; false with the system's reason in `error`.
bool read_whole_file(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace kc32
