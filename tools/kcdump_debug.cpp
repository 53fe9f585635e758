/*
 * Prints decoded debugger information and puts source lines beside a disassembly. The record
 * listing stands alone: it walks the decoded view and prints stars for fields that hold no value.
 * For the listing with source, gather_annotations first builds a LineAnnotations from the line
 * records and the source files it can read; print_annotations is then called with one code
 * position after another. That object remembers the last line shown per file, so the order of the
 * calls decides which lines appear.
 */
#include "kcdump_debug.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kcdump_text.h"

namespace kcdump {

namespace {

// A field as a decimal number, "****" when it held stars.
std::string decimal(const kc32::DebugField& f) { return f ? std::to_string(*f) : "****"; }

// A field as upper-case hexadecimal of `digits` digits (32-bit values as unsigned).
std::string hexadecimal(const kc32::DebugField& f, int digits) {
    // The cast keeps a negative value to 32 bits; a missing one becomes as many stars as digits
    // were asked for.
    return f ? hex(static_cast<std::uint32_t>(*f), digits) : std::string(static_cast<std::size_t>(digits), '*');
}

// A FAT date and time as "YYYY-MM-DD HH:MM:SS".
std::string fat_stamp(const kc32::DebugField& date, const kc32::DebugField& time) {
    // One missing half makes the whole stamp "****". A zero date and time are not special here and
    // print as "1980-00-00 00:00:00".
    if (!date || !time) return "****";
    // Cutting to 16 bits undoes a negative sign before the shifts: -1 becomes 65535, which gives
    // the year 1980 + 127.
    const unsigned d = static_cast<std::uint16_t>(*date), t = static_cast<std::uint16_t>(*time);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (d >> 9), (d >> 5) & 15, d & 31, t >> 11,
                  (t >> 5) & 63, (t & 31) * 2);
    return buf;
}

void print_variable(const kc32::DebugVariableRecord& r, bool local) {
    // A local's place is a decimal offset, a global's a four-digit hexadecimal address.
    const std::string where = local ? "offset " + decimal(r.address) : "address " + hexadecimal(r.address, 4);
    std::printf("  %s: %s, type 0x%s, size %s, file %s\n", quoted(r.name).c_str(), where.c_str(),
                hexadecimal(r.type, 4).c_str(), decimal(r.size).c_str(), decimal(r.source).c_str());
}

// The lines of `name`; false when it cannot be read.
bool read_lines(const std::string& name, std::vector<std::string>& lines, std::string& error) {
    // Binary mode brings the bytes in unchanged; line ends are taken off below.
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
        // errno is turned into text at once, before another library call can change it.
        error = std::strerror(errno);
        return false;
    }
    std::string text;
    char block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
    std::fclose(f);
    std::size_t from = 0;
    // A line end closes a line and does not open a new one: "a\r\nb\n" and "a\r\nb" both give "a"
    // and "b", and an empty file gives no lines.
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        // Only one carriage return is dropped, the one belonging to the line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
    return true;
}

// The directory part of `path`, with its separator; empty when it has none.
std::string directory_of(const std::string& path) {
    // Either kind of slash counts, whatever the platform, and stays in the result, so a file name
    // can be appended directly: "src/x.m" gives "src/".
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A source line as it reads: printable ASCII and tabs as they are, any other byte as \xNN,
// so that nothing reaches the terminal as a control sequence.
std::string shown(const std::string& line) {
    std::string out;
    for (unsigned char ch : line) {
        if ((ch >= 0x20 && ch < 0x7F) || ch == '\t') out += static_cast<char>(ch);
        else out += "\\x" + hex(ch, 2);
    }
    return out;
}

void print_source_line(const SourceText& s, int line) {
    std::string text;
    // A line outside the file, or any line of a file that could not be read, prints as name and
    // number alone. An empty line that exists keeps its colon, without a blank after it.
    if (line >= 1 && static_cast<std::size_t>(line) <= s.lines.size())
        text = ":" + std::string(s.lines[static_cast<std::size_t>(line - 1)].empty() ? "" : " ") +
               shown(s.lines[static_cast<std::size_t>(line - 1)]);
    std::printf("; %s:%d%s\n", s.name.c_str(), line, text.c_str());
}

}  // namespace

void print_debug_records(const kc32::DebugInfoView& v) {
    if (!v.has_head) return;
    std::printf("debug summary: %s procedures, %s parameters and locals, %s globals, %s lines, %s source files\n",
                decimal(v.procedures).c_str(), decimal(v.locals).c_str(), decimal(v.globals).c_str(),
                decimal(v.lines).c_str(), decimal(v.sources).c_str());
    for (const kc32::DebugSourceRecord& r : v.source_files)
        std::printf("source %s: %s, written %s\n", decimal(r.number).c_str(), quoted(r.name).c_str(),
                    fat_stamp(r.date, r.time).c_str());
    for (const kc32::DebugProcedureRecord& r : v.procedure_records) {
        std::printf("procedure %s %s: %s-%s, file %s, type 0x%s, kind %s, %s variables from %s\n",
                    decimal(r.serial).c_str(), quoted(r.name).c_str(), hexadecimal(r.first_byte, 4).c_str(),
                    hexadecimal(r.last_byte, 4).c_str(), decimal(r.source).c_str(), hexadecimal(r.type, 4).c_str(),
                    decimal(r.kind).c_str(), decimal(r.variable_count).c_str(), decimal(r.first_variable).c_str());
        // A procedure's locals are a slice of the shared variable list. Without a usable start or
        // count there is no slice to show, and the listing goes on with the next procedure.
        if (!r.first_variable || !r.variable_count || *r.first_variable < 0) continue;
        // Start 3 and count 2 list entries 3 and 4; the size test cuts off a slice that reaches
        // past the records.
        for (std::size_t i = static_cast<std::size_t>(*r.first_variable);
             i < v.variables.size() && i < static_cast<std::size_t>(*r.first_variable + *r.variable_count); ++i)
            print_variable(v.variables[i], true);
    }
    // Parameters and locals come first in the variable list and globals follow, so the count of
    // locals is the index of the first global. If it is missing or not positive, every variable is
    // listed as a global.
    const std::size_t locals = v.locals && *v.locals > 0 ? static_cast<std::size_t>(*v.locals) : 0;
    std::printf("globals: %s\n", decimal(v.globals).c_str());
    for (std::size_t i = locals; i < v.variables.size(); ++i) print_variable(v.variables[i], false);
    std::printf("lines: %s\n", decimal(v.lines).c_str());
    for (const kc32::DebugLineRecord& r : v.line_records)
        std::printf("  %s file %s line %s\n", hexadecimal(r.position, 4).c_str(), decimal(r.source).c_str(),
                    decimal(r.line).c_str());
}

LineAnnotations gather_annotations(const kc32::DebugInfoView& v, const std::string& macro_file,
                                   std::vector<std::string>& notes) {
    LineAnnotations a;
    // A record with a missing field cannot be placed and is passed over. Several records at one
    // position keep their order.
    for (const kc32::DebugLineRecord& r : v.line_records)
        if (r.source && r.position && r.line) a.at[*r.position].emplace_back(*r.source, *r.line);
    for (const kc32::DebugSourceRecord& r : v.source_files) {
        // Line records refer to files by number, so a file without one could never be looked up.
        if (!r.number) continue;
        SourceText& s = a.files[*r.number];
        s.name = r.name;
        std::string error;
        s.readable = read_lines(r.name, s.lines, error);
        // A name is relative unless it starts with a slash or backslash or has a drive letter, as
        // in "C:".
        const bool relative = !r.name.empty() && r.name[0] != '/' && r.name[0] != '\\' &&
                              !(r.name.size() > 1 && r.name[1] == ':');
        // When the macro file has no directory part this equals the recorded name, and the second
        // try is skipped as pointless.
        const std::string beside = directory_of(macro_file) + r.name;
        if (!s.readable && relative && beside != r.name) {
            std::string second;
            s.lines.clear();
            s.readable = read_lines(beside, s.lines, second);
        }
        // The reason given is that of the first try, under the recorded name; the second try's
        // error is dropped.
        if (!s.readable) notes.push_back("source file " + quoted(r.name) + " cannot be read: " + error);
    }
    return a;
}

// Changes last_shown, so calls are expected in the order of the listing. A position without
// records prints nothing.
void print_annotations(LineAnnotations& a, long position) {
    const auto found = a.at.find(position);
    if (found == a.at.end()) return;
    for (const auto& [file, line] : found->second) {
        // Line records may name a file number that no source record describes; then only the
        // numbers are shown.
        const auto text = a.files.find(file);
        if (text == a.files.end()) {
            std::printf("; file %d:%d\n", file, line);
            continue;
        }
        // A file not shown before gets 0 here, which the test below takes as "nothing shown yet".
        int& last = a.last_shown[file];
        // Lines without code of their own (declarations, comments) come with the next line
        // that has some, as long as the listing goes forward through the file.
        const int from = last > 0 && last < line ? last + 1 : line;
        for (int n = from; n <= line; ++n) print_source_line(text->second, n);
        last = line;
    }
}

}  // namespace kcdump
