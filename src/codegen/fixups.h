// Fixups: references to places that are not known yet when the reference is emitted, kept
// per body (relative jumps and position markers) and for the whole image (absolute 16-bit
// references), and patched once their targets are placed.
#pragma once

#include <cstdint>
#include <vector>

namespace kc32 {

struct Compilation;

// Kind of an absolute reference and of most position markers (jump kinds are their opcodes).
inline constexpr int FIX_REF = 148;

// Records are added this many at a time.
inline constexpr int kFixupGrowth = 64;

struct Fixup {
    std::int32_t active = 1;       // 0 once cancelled
    std::int32_t kind = FIX_REF;   // JMP, JT, JF (long), JMPS, JTS, JFS (short) or FIX_REF
    std::int32_t origin = -1;      // position of the 16-bit field to patch; -1 for a marker
    std::int32_t destination = 0;  // target position, or a pending key (negative)
    std::int32_t file = 0;         // token position when the record was made
    std::int32_t line = 0;
    std::int32_t column = 0;
};

struct FixupTable {
    std::vector<Fixup> records;     // in the order made; capacity grows by kFixupGrowth
    std::int32_t key_counter = -3;  // the next pending key is one below
    std::int32_t reserved = -2;
    std::int32_t break_key = 0;     // exit of the innermost loop; 0 outside loops
    std::int32_t continue_key = 0;  // continue target of the innermost loop; 0 outside loops
};

// The global table in the top-level context, the body table otherwise.
FixupTable& context_fixups(Compilation& c);

// Appends an active record made at the current token; a destination of -1 takes a new key.
// Returns the destination.
int add_fixup(Compilation& c, FixupTable& t, int destination, int origin, int kind);
// The next pending key: -4, -5, -6 ...; running out is "Fixup table overflow".
int new_fixup_key(Compilation& c, FixupTable& t);
// The target of `key` is now `position`.
void place_fixups(FixupTable& t, int key, int position);
// True when an active record has `position` as destination.
bool has_fixup_to(const FixupTable& t, int position);
// Records whose origin lies strictly between `lower` and `upper` are cancelled.
void cancel_fixups(FixupTable& t, int lower, int upper);
// Origins and destinations above `position` move by `delta`; for the body table the
// debugger line records move with them.
void shift_fixups(Compilation& c, FixupTable& t, int delta, int position);
// Removes the newest record of the table of the current context.
void drop_last_fixup(Compilation& c);
// Empties the table (releasing its records) and restarts its keys; the continue key stays.
void reset_fixup_table(FixupTable& t);

// End of a body: chooses the short form of every jump that fits, compacts the body and
// patches every displacement.
void resolve_body_fixups(Compilation& c);
// End of the compilation: writes every absolute reference.
void resolve_global_fixups(Compilation& c);

}  // namespace kc32
