// Console output: everything kc32 prints goes through here, buffered, with the banner rule
// and the line break owed after progress output.
#pragma once

#include <cstddef>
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
// Bytes of buffered output at which it is handed to the sink.
inline constexpr std::size_t kConsoleFlushThreshold = 16 * 1024;
// progress_dot for a caller that writes one dot per procedure: once the banner rule is settled
// and the dot leaves the buffer below its flush size, the dot is appended here without a call.
inline void progress_dot(Compilation& c, Console& con) {
    if (con.banner_done && con.pending.size() + 1 < kConsoleFlushThreshold) {
        con.pending.push_back('.');
        con.line_break_pending = true;
        return;
    }
    progress_dot(c);
}
void show_file(Compilation& c, int file_index);

// Hands buffered output to the sink; called before console input and when the run ends.
void flush_console(Compilation& c);

}  // namespace kc32
