// kcrun: the structural check of a loaded program. Every instruction reachable from the
// entry points (special procedures, publics, key actions, calls) must decode inside the image,
// every jump must land on the start of an instruction, every call on a procedure, every
// global address inside the image; the key tables must be well formed.
#pragma once

#include <vector>

#include "program.h"

namespace kcrun {

// Appends what is wrong with `program` to its problems, each with its file offset, sorted.
void verify_program(Program& program);

// Image addresses where reachable instructions start (filled by verify_program's walk);
// exposed for the tests.
std::vector<int> instruction_starts(const Program& program);

}  // namespace kcrun
