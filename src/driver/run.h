// The whole program as a function: one run, one fresh Compilation, an exit code.
#pragma once

#include <string>
#include <vector>

#include "platform/io.h"

namespace kc32 {

struct Compilation;

// Runs kc32 with the argument vector (args[0] is the program name). Returns the exit code.
int run(const std::vector<std::string>& args, Io& io);

// run() for a process that exits right after it: the same run, but the Compilation is not
// freed (only its files are released). It stays reachable, so leak checkers stay quiet.
// In-process callers (tests, benchmarks, fuzzers) use run().
int run_process(const std::vector<std::string>& args, Io& io);

// Closes a run: closes every file (deleting the marked ones), removes an outdated compiled file
// after errors and prints an owed line break. Runs once; run() calls it when a run gets to its
// end and when a fatal report has unwound to it. A fatal report made while closing returns.
void shutdown(Compilation& c);

}  // namespace kc32
