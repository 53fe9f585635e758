// The console as one run of kc32 sees it: where standard output goes, where console input
// comes from, and whether standard output is a character device. main() fills it from the
// process; tests and the fuzzer capture the output in memory instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// What each platform side (io_posix.cpp, io_win32.cpp) gives main().

// Makes the process ready for a run. Descriptors 0, 1 and 2 are made sure to be open (the
// null device on each one that is closed), so that no file the run opens takes the place of
// a standard stream (console output would land in it). On POSIX a write past a file-size
// limit then fails with an error we report instead of ending the process; on Windows console
// output is written byte for byte, without a carriage return added before each line feed.
// False when a closed standard descriptor cannot be opened.
bool prepare_process();

// The command-line arguments, as UTF-8 on Windows (taken from the wide command line).
std::vector<std::string> process_arguments(int argc, char** argv);

// Fills an Io for the running process: descriptors 0 and 1, whether standard output is a
// character device, and the path of our own executable.
Io process_io();

}  // namespace kc32
