// Line records of the debugger information: which source line each recorded code position
// belongs to. Kept only with -v; code that moves bytes of the image moves the records too.
#pragma once

#include <vector>

namespace kc32 {

struct Compilation;

struct DebugLine {
    int source = 0;    // debugger source-file number
    int line = 0;
    int position = 0;  // code position
};

struct DebugLineTable {
    std::vector<DebugLine> entries;  // in recording order
};

// Records `position` as the start of `line` of the current token's source file.
void debug_record_line(Compilation& c, int position, int line);
// Every record whose code position is above `position` moves by `delta`.
void debug_shift_lines(Compilation& c, int delta, int position);
// Code from `position` on was taken out of the image again: its records go.
void debug_forget_lines(Compilation& c, int position);

}  // namespace kc32
