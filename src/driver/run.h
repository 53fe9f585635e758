// The whole program as a function: one run, one fresh Compilation, an exit code.
#pragma once

#include <string>
#include <vector>

#include "platform/io.h"

namespace kc32 {

struct Compilation;

// Thrown only by shutdown() and caught only by run(): ends a run from wherever it is.
struct ShutdownSignal {
    int exit_code;
};

// Runs kc32 with the argument vector (args[0] is the program name). Returns the exit code.
int run(const std::vector<std::string>& args, Io& io);

// Closes a run: closes every file (deleting the marked ones), removes an outdated compiled file
// after errors and prints an owed line break. Runs once; run() calls it when a run gets to its end.
void close_run(Compilation& c);

// Ends the run early: closes every file (deleting the marked ones), removes an outdated compiled
// file after errors, prints an owed line break, and unwinds to run(). Runs once.
[[noreturn]] void shutdown(Compilation& c);

}  // namespace kc32
