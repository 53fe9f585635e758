// Reading the debugger information back from the bytes after a compiled file's code: the
// head, the summary, and each record with its fields, every disagreement described rather
// than trusted. The listing tool and the fuzz harness are built on it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kc32 {

// A numeric field; empty when it holds stars (the value did not fit its width).
using DebugField = std::optional<std::int32_t>;

struct DebugSourceRecord {
    DebugField number, date, time;
    std::string name;
};

struct DebugProcedureRecord {
    DebugField source, serial, first_byte, last_byte, variable_count, first_variable, type, kind;
    std::string name;
};

struct DebugVariableRecord {
    DebugField source, address, type, size;
    std::string name;
};

struct DebugLineRecord {
    DebugField source, position, line;
};

struct DebugInfoView {
    bool has_head = false;  // the 50-byte head is there and right
    // The summary: procedures, parameters and locals, globals, line records, source files.
    DebugField procedures, locals, globals, lines, sources;
    std::vector<DebugSourceRecord> source_files;
    std::vector<DebugProcedureRecord> procedure_records;
    std::vector<DebugVariableRecord> variables;  // the locals of every procedure, then the globals
    std::vector<DebugLineRecord> line_records;
    std::vector<std::string> problems;  // empty when every byte was read as a record
};

// Reads `bytes`, which must hold nothing but the debugger information.
DebugInfoView read_debug_info(std::span<const std::uint8_t> bytes);

// Where in `file`, at `from` or later, debugger information begins that runs without a
// problem to the end of the file; npos when there is none. For the form of a compiled file
// whose header does not say where its code ends.
std::size_t find_debug_info(std::span<const std::uint8_t> file, std::size_t from);

}  // namespace kc32
