// Source input: opening a source file as the current input, the include stack, the
// character stream the lexer reads, and the list of files of a multi-file run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/files.h"

namespace kc32 {

// Opens `path` as the current source: the current file, if any, is
// suspended in its slot; the new file gets the next slot, its OpenedNames and debugger
// entries, line 1, and system mode by its extension; its first character is read. An open
// failure is reported at `at` when given. Returns the slot.
int open_source(Compilation& c, std::string_view path, std::optional<SourcePos> at = std::nullopt);

// Called by next_char when the current file is exhausted: closes it and resumes the
// including file exactly where it was, or leaves the end of the main source current.
void end_of_source(Compilation& c);

// The slow path of next_char: refills the buffer, or ends the file.
void next_char_refill(Compilation& c);

// Makes the next character of the current input current (the end of the main source after
// its last one); the column follows.
inline void next_char(Compilation& c) {
    SourceState& s = c.files.source;
    if (s.end - s.cur > 1) {
        ++s.cur;
        return;
    }
    next_char_refill(c);
}

// The names to compile for a pattern: the non-empty lines of a list file ("@name"), or the
// plain files a wildcard search finds (a name without "." gets "." appended). A list line
// longer than a name can be is reported at its line (error 231) and left out. Empty when the
// list file could not be opened or the search found nothing.
std::vector<std::string> gather_files(Compilation& c, std::string_view pattern);

}  // namespace kc32
