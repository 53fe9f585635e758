// A run over many files: a wildcard pattern or an "@" list file names them, and kc32 starts
// itself once for each, one after another, waiting for each child before the next.
#pragma once

namespace kc32 {

struct Compilation;

// Compiles every file that c.options.source_name names (a pattern or "@" and a list file),
// each in a child run of our own executable (c.io.self_path) with the -d options of this run,
// -q, the file's name and, when the second argument gives one, the output directory. The run's
// exit code becomes the highest of the children's; no match is error 313.
void compile_many(Compilation& c);

}  // namespace kc32
