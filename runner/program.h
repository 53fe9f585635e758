// kcrun: a compiled program as the runner holds it, read from any of the files kc32 writes
// for the editor: a compiled macro file (stand-alone or user-interface form), the separate
// interface and settings files, or an executable with a burned-in interface.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kcrun {

enum class FileKind {
    Unknown,
    Macro,          // stand-alone compiled macro file
    InterfaceMacro, // compiled macro file in the user-interface form
    InterfaceData,  // separate interface file: area header, then tables, publics and code
    SettingsData,   // separate settings file: the whole configuration area
    Executable,     // an executable holding a configuration area and perhaps an interface
};

const char* file_kind_name(FileKind kind);

// One thing wrong with a file, at a byte offset of the file.
struct Problem {
    std::size_t offset = 0;
    std::string text;
};

struct PublicProc {
    std::string name;
    int position = 0;
    int kind = 0;  // 0 public, 1 "++main++", 2 protected
    std::size_t offset = 0;  // file offset of the entry
};

struct Program {
    FileKind kind = FileKind::Unknown;
    std::array<std::int32_t, 4> specials{-1, -1, -1, -1};  // Main, WhenLoaded, WhenPurged, MainMenu
    std::size_t specials_offset = 0;     // file offset of the first of them
    std::vector<std::uint8_t> image;     // the code image, copied: the run writes its global data
    std::size_t image_offset = 0;        // file offset of the image's first byte
    std::vector<std::uint8_t> tables;    // the tables section
    std::size_t tables_offset = 0;
    std::vector<PublicProc> publics;
    bool has_publics = false;            // the user-interface form of a macro file has no list
    std::string dollar_text;
    std::vector<std::string> dollar_lines;  // the further dollar lines, unpacked
    std::vector<std::uint8_t> settings;  // the whole configuration area, when the file holds one
    std::vector<Problem> problems;       // in file order; empty: the file was read completely
};

// Reads `file`, recognising its kind by its first bytes (and, for an executable, by the
// configuration area found inside it). `settings_name_hint`: the file is named "yavcfg.dat".
Program load_program(std::span<const std::uint8_t> file, bool settings_name_hint = false);

}  // namespace kcrun
