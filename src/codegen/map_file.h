// The map file (-m): a text listing of every compiled object with the size of its code and of
// its local frame, written line by line as the objects are finished, and a summary of the sizes
// by kind at the end. Codegen, the interface sections and the driver all write to it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "symbols/symbols.h"

namespace kc32 {

struct Compilation;

// The kinds of map lines; the number indexes the labels and the totals of the summary. An
// object's row is its Symbol kind; binary blocks and the publics list, which are no Symbols,
// take the numbers between.
enum MapRow : int {
    kMapUnknown = kKindNone,
    kMapLabel = kKindLabel,
    kMapProc = kKindProcedure,
    kMapBinary = 3,
    kMapPublics = 4,
    kMapKeyDef = kKindKeyDef,
    kMapCmdMap = kKindCmdMap,
    kMapMenu = kKindMenu,
    kMapHelp = kKindHelp,
    kMapData = kKindData,
    kMapVariable = kKindVariable,
};
inline constexpr int kMapRows = 11;

struct MapState {
    int slot = -1;  // the map file's slot while it is open (slot 0), else -1
    // The total of each row; 16 bits, so a total wraps like the sizes the editor keeps.
    std::array<std::int16_t, kMapRows> totals{};
};

// Creates the map file under the completed map name in slot 0, marked for deletion; error 306
// when it cannot be created.
void create_map_file(Compilation& c);

// Whether a map file is being written.
bool map_open(const Compilation& c);

// The heading: "Map file of: " with the source name, and the column heading.
void map_heading(Compilation& c);

// One line: the row's label, "*" while a public procedure is being compiled (else a space), the
// name, the code size and the stack size; the code size counts towards the row's total.
// Writes nothing when no map file is open.
void map_entry(Compilation& c, int stack_size, int code_size, std::string_view name, int row);

// Adds `bytes` to a row's total without a line (nothing when no map file is open).
void map_add(Compilation& c, int row, int bytes);

// The summary by kind and the total, after the last pass; the publics row takes the size of
// the publics list. The command-map row is shown only in system mode.
void map_summary(Compilation& c);

// The map file is complete: it replaces any file of its name.
void keep_map_file(Compilation& c);

}  // namespace kc32
