// Console output: everything kc32 prints goes through here, buffered, with the banner rule
// and the line break owed after progress output.
#pragma once

#include <string>
#include <string_view>

namespace kc32 {

struct Compilation;

struct Console {
    std::string pending;              // buffered output not yet handed to the Io sink
    bool line_break_pending = false;  // LineBreakPending
    bool banner_done = false;
};

void print_char(Compilation& c, char ch);
void print_text(Compilation& c, std::string_view text);
void print_newline(Compilation& c);
void print_line(Compilation& c, std::string_view text);
void print_after_pending(Compilation& c, std::string_view text);
void print_line_after_pending(Compilation& c, std::string_view text);
void progress_dot(Compilation& c);
void show_file(Compilation& c, int file_index);

// Hands buffered output to the sink; called before console input and when the run ends.
void flush_console(Compilation& c);

}  // namespace kc32
