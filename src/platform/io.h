// The console as one run of kc32 sees it: where standard output goes, where console input
// comes from, and whether standard output is a character device. main() fills it from the
// process; tests and the fuzzer capture the output in memory instead.
#pragma once

#include <string>
#include <string_view>

namespace kc32 {

struct Io {
    int out_fd = 1;                      // written to when `capture` is null
    std::string* capture = nullptr;      // when set, console output is appended here
    int in_fd = 0;                       // console input (interactive mode)
    bool stdout_is_char_device = false;  // prompting is switched off when false
    std::string self_path;               // our own executable, for child runs
};

// Writes all of `text` to the console sink; a failing write is ignored (nothing to report to).
void io_write(Io& io, std::string_view text);

// Reads one line (without its line end) from console input; false at end of input.
bool io_read_line(Io& io, std::string& line);

// Makes sure descriptors 0, 1 and 2 are open, opening /dev/null on each one that is closed, so
// that no file the run opens takes the place of a standard stream (console output would land
// in it). False when a closed one cannot be opened.
bool ensure_standard_descriptors();

// Fills an Io for the running process: fd 0 and 1, the isatty test, /proc/self/exe.
Io process_io();

}  // namespace kc32
