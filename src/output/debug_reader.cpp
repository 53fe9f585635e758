/*
 * Parses debugger information back into a DebugInfoView and cross-checks it. read_debug_info
 * verifies the head, then pulls records through one RecordCursor in the order they were written,
 * taking from the summary how many of each kind to expect. A malformed or cut-off record ends the
 * reading at once, and the view returned keeps what was read before it. After the records come the
 * consistency checks, which add to the same problem list. find_debug_info uses an empty list as
 * its proof that a candidate position is genuine.
 */
#include "output/debug_reader.h"

#include <algorithm>
#include <string_view>

#include "output/debug_info.h"
#include "output/editor_contract.h"

namespace kc32 {

namespace {

// Walks the records one by one.
struct RecordCursor {
    std::span<const std::uint8_t> bytes;
    std::size_t at = kDebugHeadSize;

    bool at_end() const { return at >= bytes.size(); }
    // The next record's text; false (with a problem) when it runs past the end.
    bool next(std::string_view& text, std::vector<std::string>& problems) {
        // The caller must have checked at_end() first: this reads a byte at the cursor, and the
        // subtraction below would wrap if the cursor stood at the end.
        const std::size_t length = bytes[at];
        if (bytes.size() - at - 1 < length) {
            problems.push_back("record at " + std::to_string(at) + ": " + std::to_string(length) +
                               " bytes of text announced, " + std::to_string(bytes.size() - at - 1) + " present");
            at = bytes.size();
            return false;
        }
        // The text is a view into the input, not a copy, so it lasts only as long as those bytes
        // do.
        text = {reinterpret_cast<const char*>(bytes.data() + at + 1), length};
        at += 1 + length;
        return true;
    }
};

// One right-aligned lower-case hexadecimal field of `width` characters, or stars. Fields of
// four characters and less hold 16-bit values with their sign, so they never show more than
// 7fff; wider ones hold 32 bits.
bool parse_field(std::string_view text, DebugField& value) {
    // Stars count as a successful parse with an empty value, so a number too wide for its field
    // does not make the record malformed.
    if (text.find_first_not_of('*') == std::string_view::npos) {
        value.reset();
        return true;
    }
    std::size_t i = text.find_first_not_of(' ');
    // A field of blanks alone has no digits and is rejected. Leading blanks are skipped, but one
    // after a digit fails in the loop below.
    if (i == std::string_view::npos) return false;
    std::uint32_t v = 0;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else return false;
        // Each digit shifts the value by four bits, so "  1a" gives 1, then 26. The widest field,
        // eight digits, just fills 32 bits, and ffffffff becomes -1 in the signed result.
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

// Splits `text` into the fields of `widths` and the name after them; false when it is shorter
// than its fields, a field is not a number, or (without a name) text follows the fields.
bool parse_record(std::string_view text, std::initializer_list<int> widths, std::initializer_list<DebugField*> fields,
                  std::string* name) {
    std::size_t at = 0;
    auto field = fields.begin();
    for (int width : widths) {
        if (text.size() - at < static_cast<std::size_t>(width)) return false;
        // Widths and fields advance together, so both lists must be equally long. Fields parsed
        // before a failure keep their values.
        if (!parse_field(text.substr(at, static_cast<std::size_t>(width)), **field++)) return false;
        at += static_cast<std::size_t>(width);
    }
    if (name) {
        *name = std::string(text.substr(at));
        return true;
    }
    return at == text.size();
}

std::string field_text(const DebugField& f) { return f ? std::to_string(*f) : std::string("stars"); }

// How many records of a kind the summary announces; `rest` when it holds stars.
std::size_t announced(const DebugField& f, std::size_t rest) {
    // A negative count is taken as 0, so the cast cannot turn it into an enormous loop bound.
    return f ? static_cast<std::size_t>(*f < 0 ? 0 : *f) : rest;
}

}  // namespace

DebugInfoView read_debug_info(std::span<const std::uint8_t> bytes) {
    DebugInfoView v;
    if (bytes.size() < static_cast<std::size_t>(kDebugHeadSize)) {
        v.problems.push_back("debugger information: " + std::to_string(bytes.size()) +
                             " bytes, shorter than its 50-byte head");
        return v;
    }
    bool head = std::equal(editor::kAreaSignature.begin(), editor::kAreaSignature.end(), bytes.begin()) &&
                (bytes[7] | bytes[8] << 8) == editor::kAreaVersion && bytes[9] == kDebugKind;
    for (int i = 10; head && i < kDebugHeadSize; ++i) head = bytes[static_cast<std::size_t>(i)] == 0;
    if (!head) {
        v.problems.push_back("debugger information: the head does not match");
        return v;
    }
    v.has_head = true;

    RecordCursor cur{bytes};
    std::string_view text;
    const auto bad = [&v, &cur](const char* what, std::size_t index) {
        v.problems.push_back(std::string("debugger information: ") + what + " record " + std::to_string(index) +
                             " is malformed");
        // Without the length and fields of this record making sense, nothing after it can be
        // relied on, so the cursor jumps to the end.
        cur.at = cur.bytes.size();
    };
    if (cur.at_end()) {
        v.problems.push_back("debugger information: no summary record");
        return v;
    }
    if (!cur.next(text, v.problems)) return v;
    if (!parse_record(text, {4, 4, 4, 4, 4}, {&v.procedures, &v.locals, &v.globals, &v.lines, &v.sources}, nullptr)) {
        bad("summary", 0);
        return v;
    }
    // Upper bound for the number of line records when the summary shows stars: every record takes
    // at least its length byte. Only the lines can be read this way, because they come last and
    // nothing follows to be mistaken for them.
    const std::size_t rest = bytes.size();
    for (std::size_t i = 0, n = announced(v.sources, 0); i < n && !cur.at_end(); ++i) {
        DebugSourceRecord r;
        if (!cur.next(text, v.problems)) return v;
        // The comma operator reports the problem first and then returns the view.
        if (!parse_record(text, {4, 4, 4}, {&r.number, &r.date, &r.time}, &r.name)) return bad("source file", i), v;
        v.source_files.push_back(std::move(r));
    }
    for (std::size_t i = 0, n = announced(v.procedures, 0); i < n && !cur.at_end(); ++i) {
        DebugProcedureRecord r;
        if (!cur.next(text, v.problems)) return v;
        if (!parse_record(text, {2, 4, 4, 4, 4, 4, 4, 4},
                          {&r.source, &r.serial, &r.first_byte, &r.last_byte, &r.variable_count, &r.first_variable,
                           &r.type, &r.kind},
                          &r.name))
            return bad("procedure", i), v;
        v.procedure_records.push_back(std::move(r));
    }
    // Locals and globals share one record layout and nothing marks the border between them, so
    // they are read and counted as one run.
    const std::size_t variables = announced(v.locals, 0) + announced(v.globals, 0);
    for (std::size_t i = 0; i < variables && !cur.at_end(); ++i) {
        DebugVariableRecord r;
        if (!cur.next(text, v.problems)) return v;
        if (!parse_record(text, {2, 8, 4, 4}, {&r.source, &r.address, &r.type, &r.size}, &r.name))
            return bad("variable", i), v;
        v.variables.push_back(std::move(r));
    }
    for (std::size_t i = 0, n = announced(v.lines, rest); i < n && !cur.at_end(); ++i) {
        DebugLineRecord r;
        if (!cur.next(text, v.problems)) return v;
        if (!parse_record(text, {2, 4, 4}, {&r.source, &r.position, &r.line}, nullptr)) return bad("line", i), v;
        v.line_records.push_back(r);
    }

    const auto count = [&v](const char* what, const DebugField& f, std::size_t found) {
        // A count given as stars cannot be compared and is passed over. A negative one becomes
        // huge in the cast, matches no number of records and is reported.
        if (f && static_cast<std::size_t>(*f) != found)
            v.problems.push_back(std::string("debugger information: summary ") + what + " " + field_text(f) + ", " +
                                 std::to_string(found) + " records");
    };
    count("source files", v.sources, v.source_files.size());
    count("procedures", v.procedures, v.procedure_records.size());
    if (variables != v.variables.size())
        v.problems.push_back("debugger information: summary variables " + std::to_string(variables) + ", " +
                             std::to_string(v.variables.size()) + " records");
    count("lines", v.lines, v.line_records.size());
    // Each procedure's variables follow those of the one before it, and the locals end where
    // the globals begin.
    std::int32_t next = 0;
    for (const DebugProcedureRecord& r : v.procedure_records) {
        // With variable counts 2, 0 and 3 the first indices must be 0, 2 and 2. The check stops at
        // the first mismatch, since the running total means nothing after it.
        if (!r.first_variable || !r.variable_count || *r.first_variable != next) {
            v.problems.push_back("debugger information: procedure " + r.name + ": variables from " +
                                 field_text(r.first_variable) + ", " + std::to_string(next) + " expected");
            break;
        }
        next += *r.variable_count;
    }
    // Compared only while no problem is known, because an earlier break leaves the total
    // incomplete.
    if (v.locals && next != *v.locals && v.problems.empty())
        v.problems.push_back("debugger information: the procedures hold " + std::to_string(next) +
                             " variables, the summary " + field_text(v.locals));
    if (!cur.at_end())
        v.problems.push_back("debugger information: " + std::to_string(bytes.size() - cur.at) +
                             " bytes after the last record");
    return v;
}

std::size_t find_debug_info(std::span<const std::uint8_t> file, std::size_t from) {
    const auto& sig = editor::kAreaSignature;
    // Clamping the start keeps the iterator within the file when `from` lies past its end; the
    // search then finds nothing.
    for (auto at = file.begin() + static_cast<std::ptrdiff_t>(std::min(from, file.size()));;) {
        at = std::search(at, file.end(), sig.begin(), sig.end());
        if (at == file.end()) return std::string::npos;
        const std::size_t p = static_cast<std::size_t>(at - file.begin());
        const DebugInfoView v = read_debug_info(file.subspan(p));
        // The signature alone proves little, since the configuration area begins with the same
        // bytes. A candidate counts only if everything from it to the end of the file parses and
        // agrees; otherwise the search resumes one byte further on.
        if (v.has_head && v.problems.empty()) return p;
        ++at;
    }
}

}  // namespace kc32
