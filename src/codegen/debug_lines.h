// Line records of the debugger information: which source line each recorded code position
// belongs to. Kept only with -v; code that moves bytes of the image moves the records too.
#pragma once

#include <cstddef>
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

    // Code only moves inside the body being compiled, so a move looks at the records made
    // since that body began, unless it reaches below where the earlier records lie.
    int high = 0;                // no record's position is above this
    std::size_t body_first = 0;  // the first record made since the current body began
    int before_body = 0;         // no record before body_first lies above this
};

// Records `position` as the start of `line` of the current token's source file.
void debug_record_line(Compilation& c, int position, int line);
// A body begins: moves from here on concern the records made after this call.
void debug_begin_body(Compilation& c);
// Every record whose code position is above `position` moves by `delta`.
void debug_shift_lines(Compilation& c, int delta, int position);
// Code from `position` on was taken out of the image again: its records go.
void debug_forget_lines(Compilation& c, int position);

// The first record that may lie above `position`: records before it lie at or below it.
std::size_t debug_lines_from(const DebugLineTable& t, int position);
// Records before the body were changed: later moves look at every record until the next body.
void debug_forget_body_start(DebugLineTable& t);

// Every record whose code position is above `position` takes the position `move` gives it.
template <typename Move>
void debug_move_lines(DebugLineTable& t, int position, Move move) {
    const std::size_t from = debug_lines_from(t, position);
    for (std::size_t i = from; i < t.entries.size(); ++i) {
        DebugLine& d = t.entries[i];
        if (d.position > position) {
            d.position = move(d.position);
            if (d.position > t.high) t.high = d.position;
        }
    }
    if (from < t.body_first) debug_forget_body_start(t);
}

}  // namespace kc32
