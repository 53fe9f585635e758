// The command line of a Windows process: one string that the started program splits into its
// arguments by the C library's rules (space or tab between arguments, double quotes around
// text with spaces, a backslash before a quote escaping it). Plain text work, so both
// directions are tested on every platform; the Windows sides use them to start child runs
// and to read the own command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kc32 {

// The command line that gives the started program exactly `args` as its argument vector.
// args[0], the program's name, is read by other rules: it is only put between quotes when it
// holds a space or a tab (a quote cannot be part of it).
std::string quote_command_line(const std::vector<std::string>& args);

// The argument vector a program started with `line` receives.
std::vector<std::string> split_command_line(std::string_view line);

}  // namespace kc32
