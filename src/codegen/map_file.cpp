/*
 * Builds the map listing as text lines and writes them to the file slot held in `c.map.slot`.
 * Creating the file sets that slot, and the functions that write or count do nothing until it
 * refers to an open file. Entries add their code size to 16-bit row totals in `c.map`, which the
 * summary later prints and sums, so it has to come after the last entry.
 */
#include "codegen/map_file.h"

#include <string>

#include "compilation.h"
#include "diagnostics/number_text.h"
#include "frontend/files.h"

namespace kc32 {

namespace {

// The label of each row, 9 characters.
constexpr std::array<std::string_view, kMapRows> kRowLabels = {
    "Unknown: ", "Label:   ", "Proc:    ", "Binary:  ", "Publics: ", "KeyDef:  ",
    "CmdMap:  ", "Menu:    ", "Help:    ", "Data:    ", "Variable:",
};

constexpr int kNumberWidth = 8;
constexpr std::size_t kNameField = 32;     // shorter names are padded to this width
constexpr std::size_t kLongestName = 65;   // longer names keep only their end
constexpr std::size_t kNameTail = 62;      // what "..." is followed by

// `value` in decimal, right-aligned in 8 characters; a wider number is written in full.
void append_number(std::string& line, int value) {
    const std::string digits = number_to_text(value, 10);
    if (digits.size() < kNumberWidth) line.append(kNumberWidth - digits.size(), ' ');
    line += digits;
}

void write_text(Compilation& c, const std::string& text) {
    write_file(c, text.size(), text.data(), c.map.slot);
}

// A hidden row is also left out of the grand total, although its bytes are still collected.
bool row_shown(const Compilation& c, int row) {
    if (row == kMapUnknown || row == kMapLabel) return false;
    return row != kMapCmdMap || c.system_mode;
}

// The sum is narrowed back to 16 bits: 32760 + 10 is stored as -32766, and the summary then adds
// that negative value.
void add_to_row(Compilation& c, int row, int bytes) {
    std::int16_t& total = c.map.totals[static_cast<std::size_t>(row)];
    total = static_cast<std::int16_t>(total + bytes);
}

}  // namespace

void create_map_file(Compilation& c) {
    // The map file takes slot 0, below the source files, whatever the include stack holds.
    Files& f = c.files;
    const int top = f.top;
    f.top = -1;
    const int slot = create_file(c, kOpenWrite, c.options.map_name, true);
    f.top = top;
    c.map.slot = slot;
}

bool map_open(const Compilation& c) {
    // The sign test must come first, since a slot of -1 would become a huge index.
    return c.map.slot >= 0 && c.files.table[static_cast<std::size_t>(c.map.slot)].open;
}

void map_heading(Compilation& c) {
    if (!map_open(c)) return;
    std::string text = "Map file of: ";
    text += c.options.source_name;
    text += "\r\n\r\n";
    text.append(47, ' ');
    text += "Code   Stack\r\n";
    write_text(c, text);
}

void map_entry(Compilation& c, int stack_size, int code_size, std::string_view name, int row) {
    // The row indexes both the labels and the totals, so one outside the table is dropped here.
    if (!map_open(c) || row < 0 || row >= kMapRows) return;
    std::string line(kRowLabels[static_cast<std::size_t>(row)]);
    line += c.symbols.reading_public ? '*' : ' ';
    // A name of 66 characters becomes "..." and its last 62, 65 in all; one of 33 to 65 is written
    // whole and pushes the numbers to the right.
    if (name.size() > kLongestName) {
        line += "...";
        line += name.substr(name.size() - kNameTail);
    } else {
        line += name;
        if (name.size() < kNameField) line.append(kNameField - name.size(), ' ');
    }
    append_number(line, code_size);
    append_number(line, stack_size);
    line += "\r\n";
    write_text(c, line);
    add_to_row(c, row, code_size);
}

void map_add(Compilation& c, int row, int bytes) {
    if (!map_open(c) || row < 0 || row >= kMapRows) return;
    add_to_row(c, row, bytes);
}

void map_summary(Compilation& c) {
    if (!map_open(c)) return;
    // Assigned, not added: this replaces anything counted towards the publics row before.
    c.map.totals[kMapPublics] = static_cast<std::int16_t>(c.publics.size());
    std::string text = "\r\n";
    text.append(25, ' ');
    text += "*** Summary ***\r\n\r\n";
    int sum = 0;
    for (int row = 0; row < kMapRows; ++row) {
        if (!row_shown(c, row)) continue;
        const int total = c.map.totals[static_cast<std::size_t>(row)];
        text += kRowLabels[static_cast<std::size_t>(row)];
        text.append(34, ' ');
        append_number(text, total);
        text += "\r\n";
        sum += total;
    }
    text += "\r\nTotal";
    // 5 + 38 characters equal the 9 + 34 of the rows above, so the sum lines up under their
    // totals.
    text.append(38, ' ');
    append_number(text, sum);
    text += "\r\n";
    write_text(c, text);
}

void keep_map_file(Compilation& c) {
    if (map_open(c)) keep_file(c, c.map.slot);
}

}  // namespace kc32
