// Starting our own executable again for each file of a multi-file run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kc32 {

// The full path of the running executable, or "" when the system cannot tell.
std::string own_executable_path();

// Starts `program` with the argument vector `args` (args[0] is the name the child sees as
// its own), never through a shell, so every argument reaches the child as itself, and waits
// for it. Returns the child's exit code, or -1 when it could not be started, with the
// system's error number in `error`.
int run_child(std::string_view program, const std::vector<std::string>& args, int& error);

}  // namespace kc32
