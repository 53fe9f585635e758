/*
 * Console text collects in one buffer, which goes to the Io sink once it reaches the threshold or
 * a caller flushes it. The print functions go through emit, which settles the banner first. Dots
 * and "File: " lines leave their line open and set a flag; the after-pending functions write that
 * owed break before their text, while the plain ones ignore it.
 */
#include "diagnostics/console.h"

#include "compilation.h"

namespace kc32 {

namespace {

constexpr std::string_view kBanner =
    "Kel Compiler V4.50.rc16 - 2023 Dec 25\n"
    "Compiles Kel macros and user interfaces for the Kerbosa Editor.\n"
    "\n";

// The banner rule: the first console output of a run is preceded by the banner unless -q.
void emit(Compilation& c, std::string_view text) {
    Console& con = c.console;
    if (!con.banner_done) {
        // Set under -q too, because the inline progress_dot skips the call only once this is true.
        con.banner_done = true;
        if (!c.options.quiet) con.pending.append(kBanner);
    }
    con.pending.append(text);
    if (con.pending.size() >= kConsoleFlushThreshold) flush_console(c);
}

}  // namespace

void flush_console(Compilation& c) {
    if (c.console.pending.empty()) return;
    io_write(c.io, c.console.pending);
    c.console.pending.clear();
}

void print_char(Compilation& c, char ch) { emit(c, std::string_view(&ch, 1)); }

void print_text(Compilation& c, std::string_view text) { emit(c, text); }

void print_newline(Compilation& c) { emit(c, "\n"); }

void print_line(Compilation& c, std::string_view text) {
    emit(c, text);
    emit(c, "\n");
}

void print_after_pending(Compilation& c, std::string_view text) {
    if (c.console.line_break_pending) {
        c.console.line_break_pending = false;
        emit(c, "\n");
    }
    emit(c, text);
}

void print_line_after_pending(Compilation& c, std::string_view text) {
    print_after_pending(c, text);
    emit(c, "\n");
}

void progress_dot(Compilation& c) {
    emit(c, ".");
    c.console.line_break_pending = true;
}

void show_file(Compilation& c, int file_index) {
    print_after_pending(c, "File: ");
    const auto& names = c.files.opened_names;
    // An index outside opened_names leaves "File: " without a name, yet is still recorded as shown
    // below.
    if (file_index >= 0 && static_cast<std::size_t>(file_index) < names.size())
        print_text(c, names[static_cast<std::size_t>(file_index)]);
    c.console.line_break_pending = true;
    c.diag.shown_file = file_index;
}

}  // namespace kc32
