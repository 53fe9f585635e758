/*
 * Gathers debugger data while procedures compile, then turns it into bytes. debug_begin_procedure
 * hands out the serial held in c.debug, and debug_end_procedure records the last byte and advances
 * it; debug_add_variable files variables under such a serial, or 0 for a global. At the end
 * debug_info_bytes groups them by serial and emits the head, then the summary, sources,
 * procedures, locals, globals and lines. That order must match the reader's, because no record
 * names its kind: only the summary's counts tell where one kind stops.
 */
#include "output/debug_info.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "compilation.h"
#include "diagnostics/format.h"
#include "frontend/files.h"
#include "output/editor_contract.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// The variable table grows this many entries at a time.
constexpr std::size_t kVariableGrowth = 25;

// One record: the length byte, the fixed-width fields, then the name, cut so that the text
// fits what the length byte can say.
void append_record(std::vector<std::uint8_t>& out, const std::string& fields, std::string_view name = {}) {
    // The inner minimum keeps this unsigned subtraction from wrapping if the fields alone pass 255
    // characters. A procedure's fields take 30 characters when each fits its width, which leaves
    // 225 for the name.
    const std::size_t room = kDebugRecordLimit - std::min(fields.size(), kDebugRecordLimit);
    name = name.substr(0, room);
    const std::size_t length = std::min(fields.size(), kDebugRecordLimit) + name.size();
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(length - name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

// The procedure records in serial order: the placed procedure with a body of each serial.
std::vector<const Symbol*> procedures_by_serial(const Compilation& c) {
    // The counter holds the next free serial, so the last one used is one less. Slot 0 exists even
    // without procedures and stays null, since serial 0 stands for the globals.
    const int last = c.debug.serial - 1;
    std::vector<const Symbol*> by_serial(static_cast<std::size_t>(std::max(last, 0)) + 1, nullptr);
    for (const auto& owned : c.symbols.global.in_order) {
        const Symbol& s = *owned;
        if (s.kind != kKindProcedure || (s.flags & SYM_EXTERNAL) || s.address == -1) continue;
        if (s.serial < 1 || s.serial > last) continue;
        const Symbol*& slot = by_serial[static_cast<std::size_t>(s.serial)];
        // When two symbols carry the same serial, the first in table order keeps the slot, so a
        // serial yields at most one record.
        if (!slot) slot = &s;
    }
    return by_serial;
}

}  // namespace

void debug_begin_procedure(Compilation& c, Symbol& p, int source) {
    // The counter stays put until debug_end_procedure, so a begin without its end would give the
    // next procedure the same serial.
    p.serial = c.debug.serial;
    p.srcpos = source;
}

void debug_end_procedure(Compilation& c, Symbol& p, int code_length) {
    // The end is inclusive: 20 bytes of code at address 100 end at 119. The address must therefore
    // be set before this call.
    p.end = p.address + code_length - 1;
    ++c.debug.serial;
}

void debug_add_variable(Compilation& c, const Symbol& s, int serial) {
    if (c.symbols.reading_forward || c.decl.external_block) return;
    std::vector<DebugVariable>& e = c.debug.variables.entries;
    if (e.size() == e.capacity()) e.reserve(e.size() + kVariableGrowth);
    std::string name = qualified_name(s);
    if (name.size() > kDebugNameLimit) name.resize(kDebugNameLimit);
    e.push_back({s.srcpos, serial, s.type, s.address, s.size, std::move(name)});
}

void debug_end_variables(Compilation& c) { c.debug.variables.entries.push_back({1, -1, 0, 0, 0, {}}); }

std::vector<std::uint8_t> debug_info_bytes(const Compilation& c) {
    std::vector<std::uint8_t> out(kDebugHeadSize, 0);
    std::copy(editor::kAreaSignature.begin(), editor::kAreaSignature.end(), out.begin());
    // The version is stored low byte first. Bytes 10 to 49 keep their zeros, which read_debug_info
    // requires.
    out[7] = static_cast<std::uint8_t>(editor::kAreaVersion & 0xFF);
    out[8] = static_cast<std::uint8_t>(editor::kAreaVersion >> 8);
    out[9] = kDebugKind;

    // Each procedure's variables are written together, in the order the procedures are, and
    // the globals after them; an entry whose serial has no procedure record (or the end
    // marker) is not written, so the counts and indices always agree with the records.
    const std::vector<const Symbol*> procedures = procedures_by_serial(c);
    const std::vector<DebugVariable>& variables = c.debug.variables.entries;
    std::vector<std::vector<std::size_t>> of_serial(procedures.size());
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const int serial = variables[i].serial;
        // The sign is tested first, because the end marker's -1 would turn into a huge index when
        // cast.
        if (serial < 0 || static_cast<std::size_t>(serial) >= procedures.size()) continue;
        if (serial != 0 && !procedures[static_cast<std::size_t>(serial)]) continue;
        of_serial[static_cast<std::size_t>(serial)].push_back(i);
    }
    int procedure_count = 0, local_count = 0;
    for (std::size_t serial = 1; serial < procedures.size(); ++serial) {
        if (!procedures[serial]) continue;
        ++procedure_count;
        local_count += static_cast<int>(of_serial[serial].size());
    }
    const int global_count = static_cast<int>(of_serial[0].size());
    const std::vector<DebugSource>& sources = c.files.debug_sources;
    const std::vector<DebugLine>& lines = c.debug_lines.entries;

    append_record(out, format_message("%4x%4x%4x%4x%4x", {procedure_count, local_count, global_count,
                                                          static_cast<int>(lines.size()),
                                                          static_cast<int>(sources.size())}));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const DebugSource& s = sources[i];
        append_record(out, format_message("%4x%4lx%4lx", {static_cast<int>(i + 1), s.date, s.time}), s.name);
    }
    // Index of the procedure's first variable among all locals. Procedures with 2, 0 and 3
    // variables get 0, 2 and 2; the loop that writes the locals must walk the serials in this same
    // order or the indices would point at the wrong records.
    int first = 0;
    for (std::size_t serial = 1; serial < procedures.size(); ++serial) {
        const Symbol* p = procedures[serial];
        if (!p) continue;
        const int count = static_cast<int>(of_serial[serial].size());
        append_record(out,
                      format_message("%2x%4x%4x%4x%4x%4x%4x%4x",
                                     {p->srcpos, static_cast<int>(serial), p->address, p->end, count, first, p->type,
                                      p->kind}),
                      p->name);
        first += count;
    }
    const auto variable_record = [&out, &variables](std::size_t i) {
        const DebugVariable& v = variables[i];
        append_record(out, format_message("%2x%8x%4x%4x", {v.source, v.address, v.type, v.size}), v.name);
    };
    for (std::size_t serial = 1; serial < procedures.size(); ++serial)
        for (std::size_t i : of_serial[serial]) variable_record(i);
    for (std::size_t i : of_serial[0]) variable_record(i);
    for (const DebugLine& l : lines) append_record(out, format_message("%2x%4x%4x", {l.source, l.position, l.line}));
    return out;
}

bool write_debug_info(Compilation& c, int slot) {
    const std::vector<std::uint8_t> bytes = debug_info_bytes(c);
    return write_file(c, bytes.size(), bytes.data(), slot);
}

}  // namespace kc32
