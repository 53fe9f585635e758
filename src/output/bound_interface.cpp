#include "output/bound_interface.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/code_buffer.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/format.h"
#include "frontend/files.h"
#include "symbols/symbols.h"
#include "ui/key_tables.h"

namespace kc32 {

namespace {

// A byte line is ended once it is longer than this: after 12 bytes.
constexpr std::size_t kLineLimit = 70;

// One member array: its name and where it starts in its part (code image or tables section).
struct Cut {
    std::string_view name;
    int start;
};

// The arrays of one part: the first, named `base`, starts at 0; every Symbol that `splits`
// starts one at its position. Sorted by position, declaration order kept among equals, so
// every size is 0 or more; positions outside the part cannot occur and are left out.
template <typename Splits, typename Position>
std::vector<Cut> cuts_of(const Compilation& c, std::string_view base, int size, Splits splits, Position position) {
    std::vector<Cut> cuts = {{base, 0}};
    for (const auto& owned : c.symbols.global.in_order) {
        const Symbol& s = *owned;
        if (!splits(s)) continue;
        const int at = position(s);
        if (at >= 0 && at <= size) cuts.push_back({s.name, at});
    }
    std::stable_sort(cuts.begin() + 1, cuts.end(), [](const Cut& a, const Cut& b) { return a.start < b.start; });
    return cuts;
}

// Appends the arrays' byte lines to `definitions` and their member lines to `declarations`.
// Each byte is "0x" and two hex digits, after "  " at the start of a line and ", " elsewhere; a
// full line ends in ", ", the last shorter line of an array without it. When `last_full_bare`,
// the part's very last line has no trailing ", " even when it is full.
void write_part(std::string& definitions, std::string& declarations, std::span<const std::uint8_t> bytes,
                const std::vector<Cut>& cuts, bool last_full_bare, bool last_part) {
    static constexpr char kHex[] = "0123456789abcdef";
    const int size = static_cast<int>(bytes.size());
    std::string line;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const int from = cuts[i].start;
        const int to = i + 1 < cuts.size() ? cuts[i + 1].start : size;
        declarations += "    unsigned char ";
        declarations += cuts[i].name;
        declarations += format_message("[%d];\r\n", {to - from});
        definitions += "{\r\n";
        for (int at = from; at < to; ++at) {
            line += line.empty() ? "  0x" : ", 0x";
            const std::uint8_t b = bytes[static_cast<std::size_t>(at)];
            line += kHex[b >> 4];
            line += kHex[b & 0xF];
            if (line.size() > kLineLimit && !(last_full_bare && at + 1 == size)) {
                definitions += line;
                definitions += ", \r\n";
                line.clear();
            }
        }
        if (!line.empty()) {
            definitions += line;
            definitions += "\r\n";
            line.clear();
        }
        definitions += last_part && i + 1 == cuts.size() ? "},\r\n};\r\n" : "},\r\n";
    }
}

bool write_text(Compilation& c, const std::string& text, int slot) { return write_file(c, text.size(), text.data(), slot); }

}  // namespace

void write_bound_interface(Compilation& c) {
    if (c.diag.error_count > 0) return;
    const Options& o = c.options;
    print_line_after_pending(c, format_message("Writing output to file '%s'", {o.macro_name}));
    BoundOutput& b = c.bound;
    b.definitions = create_file(c, kOpenWrite, o.macro_name, true);
    if (b.definitions < 0) return;
    b.declarations = create_file(c, kOpenWrite, o.header_name, true);
    if (b.declarations < 0) return;

    const std::span<const std::uint8_t> code = code_image(c.code);
    // The tables section as it would be written: empty when it holds only an empty default table.
    const std::span<const std::uint8_t> tables = tables_section(c);
    const std::vector<Cut> code_cuts = cuts_of(
        c, "BuiltInMacroBase", static_cast<int>(code.size()),
        [](const Symbol& s) { return (s.flags & SYM_PUBLIC) != 0 && (s.flags & SYM_PLACED) != 0; },
        [](const Symbol& s) { return s.address; });
    const std::vector<Cut> table_cuts = cuts_of(
        c, "KeyDefBase", static_cast<int>(tables.size()),
        [](const Symbol& s) { return s.kind == kKindKeyDef && (s.flags & SYM_PLACED) != 0; },
        [](const Symbol& s) { return s.address; });

    std::string definitions = "#include \"../local.h\"\r\n#include \"bind.h\"\r\n\r\nBindStuff bind_stuff = {\r\n";
    std::string declarations = "typedef struct {\r\n";
    write_part(definitions, declarations, code, code_cuts, true, false);
    write_part(definitions, declarations, tables, table_cuts, false, true);
    declarations += "} BindStuff;\r\n\r\nextern BindStuff bind_stuff;\r\n";
    if (write_text(c, definitions, b.definitions)) write_text(c, declarations, b.declarations);
}

void keep_bound_interface(Compilation& c) {
    BoundOutput& b = c.bound;
    if (b.definitions >= 0 && c.files.table[static_cast<std::size_t>(b.definitions)].open) keep_file(c, b.definitions);
    if (b.declarations >= 0 && c.files.table[static_cast<std::size_t>(b.declarations)].open)
        keep_file(c, b.declarations);
}

}  // namespace kc32
