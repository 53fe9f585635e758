// kcrun: the command line, as a function the tests can call in-process.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kcrun {

// Exit codes: 0 the macro ran (or every file checked passed), 1 the run failed or a file has
// problems, 2 a bad command line or a file that cannot be read.
int run_kcrun(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace kcrun
