// Fixups: references to places that are not known yet when the reference is emitted, kept
// per body (relative jumps and position markers) and for the whole image (absolute 16-bit
// references), and patched once their targets are placed.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kc32 {

struct Compilation;

// Kind of an absolute reference and of most position markers (jump kinds are their opcodes).
inline constexpr int FIX_REF = 148;

// Room for this many records is taken when a table gets its first record; beyond it the
// records grow by doubling.
inline constexpr int kFixupFirstCapacity = 64;

struct Fixup {
    std::int32_t active = 1;       // 0 once cancelled
    std::int32_t kind = FIX_REF;   // JMP, JT, JF (long), JMPS, JTS, JFS (short) or FIX_REF
    std::int32_t origin = -1;      // position of the 16-bit field to patch; -1 for a marker
    std::int32_t destination = 0;  // target position, or a pending key (negative)
    std::int32_t file = 0;         // token position when the record was made
    std::int32_t line = 0;
    std::int32_t column = 0;
};

// The records of a table aimed at one destination form a chain, so that placing a key,
// redirecting the jumps aimed at a place and asking whether a place is a target visit only
// those records. A pending key's chain is found directly by the key's number (keys are handed
// out one after another, so they fill a small array); a small open-addressed hash finds the
// first record of each placed destination.
struct FixupChains {
    struct Link {
        std::int32_t previous = -1;
        std::int32_t next = -1;
    };
    struct Slot {
        std::int32_t destination = 0;
        std::int32_t first = -1;       // first record of the chain; -1 when it is empty
        std::uint32_t generation = 0;  // the slot is in use when this is the table's generation
    };
    std::vector<Link> links;      // one per record, in the order of the records
    std::vector<Slot> slots;      // placed destinations: a power of two in size, at most half in use
    std::vector<Slot> key_slots;  // pending keys: the key -1 - i at index i
    Slot no_slot;                 // what a key beyond key_slots finds: never in use
    std::uint32_t generation = 1; // never 0, the generation of a slot never used
    std::size_t used = 0;         // slots in use in `slots`
};

// A reference of a table without placed chains (the global one) to a pending key, made by
// add_key_reference: the call of a procedure not yet placed, an object's address. It is kept
// apart from the records, with no index but a chain by key and the order of origins, which
// it is made in. Its token position is not kept: only a jump's is ever reported.
// A plain aggregate, so that the vector moves them as bytes when it grows.
struct KeyReference {
    std::int32_t active;
    std::int32_t origin;
    std::int32_t destination;  // the key until it is placed
    std::int32_t next;         // the reference to the same key made before it; -1 at the end
    std::int32_t made_after;   // records made before it: its place in the order made
};

// The references of a table, in blocks that stay where they are: growing copies nothing, and
// emptying keeps the blocks for the next run of references.
struct KeyReferenceStore {
    static constexpr std::size_t kBlockSize = 1024;
    std::vector<std::unique_ptr<KeyReference[]>> blocks;
    std::size_t count = 0;
    std::size_t capacity = 0;                // references the blocks hold
    std::int32_t last_origin = INT32_MIN;    // the origin of the newest; INT32_MIN when empty

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    KeyReference& operator[](std::size_t i) { return blocks[i / kBlockSize][i % kBlockSize]; }
    const KeyReference& operator[](std::size_t i) const { return blocks[i / kBlockSize][i % kBlockSize]; }
    KeyReference& back() { return (*this)[count - 1]; }
    const KeyReference& back() const { return (*this)[count - 1]; }
    void clear() {
        count = 0;
        last_origin = INT32_MIN;
    }
};

// Keys up to this many below -1 have their slot in `key_slots`; the key counter moves one
// step per key, so only a run that makes millions of keys would put one in the hash.
inline constexpr std::size_t kMostKeySlots = std::size_t{1} << 20;

// The index in `key_slots` of a pending key, or kMostKeySlots when it has none there.
inline std::size_t key_index(int destination) {
    if (destination >= 0) return kMostKeySlots;
    const std::size_t i = static_cast<std::size_t>(-1 - static_cast<long long>(destination));
    return i < kMostKeySlots ? i : kMostKeySlots;
}
struct FixupTable {
    std::vector<Fixup> records;     // in the order made
    std::int32_t key_counter = -3;  // the next pending key is one below
    std::int32_t reserved = -2;
    std::int32_t break_key = 0;     // exit of the innermost loop; 0 outside loops
    std::int32_t continue_key = 0;  // continue target of the innermost loop; 0 outside loops

    // Indices over the records, kept up to date by the operations below (the records are
    // changed only through them).
    FixupChains chains;
    // The active records with an origin (markers left out), ordered by origin: a shift or a
    // cancellation finds the records it concerns by binary search.
    std::vector<std::int32_t> by_origin;
    // No active record has a destination above this bound, so a shift below it leaves every
    // destination alone without looking at one.
    std::int32_t destination_bound = INT32_MIN;
    // Set when the resolution of a body has moved its records directly; the indices are built
    // again before they are used next.
    bool stale = false;
    // Records looked at by the operations other than resolution, over the whole run: a measure
    // of the work that does not depend on the machine.
    std::int64_t visited = 0;
    // Whether the records aimed at a placed position form chains too. The global table is only
    // ever asked about pending keys (a call or an object's address waiting for its target), so
    // its records leave the chains once their key is placed: nothing keeps a hash of the
    // thousands of places the procedures of a program take. On such a table first_fixup_to,
    // has_fixup_to and retarget_fixups answer for pending keys only.
    bool placed_chains = true;
    // The references made by add_key_reference, ascending by origin and in the order made
    // (table without placed chains only). Anything that would break that order turns them
    // into records first (merge_key_references).
    KeyReferenceStore references;
    std::vector<std::int32_t> reference_heads;  // by key (-1 - key): its newest reference, or -1
};

// The global table in the top-level context, the body table otherwise.
FixupTable& context_fixups(Compilation& c);

// Appends an active record made at the current token; a destination of -1 takes a new key.
// Returns the destination.
int add_fixup(Compilation& c, FixupTable& t, int destination, int origin, int kind);
// add_fixup for a FIX_REF record aimed at the pending key `key`, the reference a call or an
// object's address leaves until its target is placed. A table without placed chains keeps it
// as a KeyReference when it lies at or above the references before it.
// Inline where the reference goes into room the store and the key's head already have, out
// of line otherwise (add_key_reference_made).
int add_key_reference_made(Compilation& c, FixupTable& t, int key, int origin);
// Appends a reference to `key` (at index `k` of the heads) where the store and the heads
// already have room for it.
inline int append_key_reference(FixupTable& t, std::size_t k, int key, int origin) {
    KeyReferenceStore& refs = t.references;
    std::int32_t& head = t.reference_heads[k];
    const std::size_t i = refs.count++;
    refs[i] = {1, origin, key, head, static_cast<std::int32_t>(t.records.size())};
    refs.last_origin = origin;
    head = static_cast<std::int32_t>(i);
    t.destination_bound = std::max(t.destination_bound, key);
    return key;
}
inline int add_key_reference(Compilation& c, FixupTable& t, int key, int origin) {
    KeyReferenceStore& refs = t.references;
    const std::size_t k = key_index(key);
    if (t.placed_chains || k == kMostKeySlots || refs.last_origin > origin || k >= t.reference_heads.size() ||
        refs.count == refs.capacity)
        return add_key_reference_made(c, t, key, origin);
    return append_key_reference(t, k, key, origin);
}
// The next pending key: -4, -5, -6 ...; running out is "Fixup table overflow". Inline while
// the counter is far from running out, the reports out of line (new_fixup_key_made).
int new_fixup_key_made(Compilation& c, FixupTable& t);
inline int new_fixup_key(Compilation& c, FixupTable& t) {
    if (t.key_counter < 0 && t.key_counter != INT32_MIN) [[likely]]
        return --t.key_counter;
    return new_fixup_key_made(c, t);
}
// The target of `key` is now `position`.
void place_fixups(FixupTable& t, int key, int position);
// True when an active record has `position` as destination.
bool has_fixup_to(FixupTable& t, int position);
// Every record aimed at `destination`, active or not, in no particular order: `retarget` is
// given the record and returns its new destination (its own to leave it alone).
template <typename Retarget>
void retarget_fixups(FixupTable& t, int destination, Retarget retarget);
// Records whose origin lies strictly between `lower` and `upper` are cancelled.
void cancel_fixups(FixupTable& t, int lower, int upper);
// Origins and destinations above `position` move by `delta`; for the body table the
// debugger line records move with them.
void shift_fixups(Compilation& c, FixupTable& t, int delta, int position);
// False when no active record of `t` has an origin or a destination above `position` (at
// least -1), so that shifting the positions above it would change nothing; made inline
// before a shift that mostly finds nothing to move.
inline bool has_positions_above(const FixupTable& t, int position) {
    return t.stale || t.destination_bound > position ||
           (!t.by_origin.empty() && t.records[static_cast<std::size_t>(t.by_origin.back())].origin > position) ||
           (!t.references.empty() && t.references.back().origin > position);
}
// The records and the references of `t` as one list in the order made, the references as
// FIX_REF records.
std::vector<Fixup> fixups_in_order(const FixupTable& t);
// Makes the references of `t` records like the others, in their place in the order made.
void merge_key_references(FixupTable& t);
// The active references to `key` take `position` as their destination and leave its chain
// (place_fixups in a table without placed chains); a key placed at another key makes them
// records first, which place_fixups then moves.
inline void place_references(FixupTable& t, int key, int position) {
    const std::size_t k = key_index(key);
    if (k >= t.reference_heads.size() || t.reference_heads[k] == -1) return;
    if (position < 0) {
        merge_key_references(t);
        return;
    }
    std::int32_t i = t.reference_heads[k];
    t.reference_heads[k] = -1;
    while (i != -1) {
        KeyReference& r = t.references[static_cast<std::size_t>(i)];
        ++t.visited;
        if (r.active) {
            r.destination = position;
            t.destination_bound = std::max(t.destination_bound, position);
        }
        i = r.next;
    }
}
// place_fixups for a key placed at a position of the image, inline where the table keeps no
// chain and is not stale (the global table, whose pending keys wait as references, in most
// programs): only the key's references move then, as place_fixups would move them.
inline void place_key(FixupTable& t, int key, int position) {
    if (t.stale || !t.chains.slots.empty() || position < 0) {
        place_fixups(t, key, position);
        return;
    }
    if (key != position && !t.references.empty()) place_references(t, key, position);
}
// Removes the newest record of the table of the current context.
void drop_last_fixup(Compilation& c);
// Empties the table and restarts its keys; the continue key stays. The storage is kept for
// the records of the next body.
void empty_fixup_table(FixupTable& t);
// empty_fixup_table, made only when the table is not already as it leaves it: most bodies
// leave no record, no key handed out and no loop open, and are followed by one that resets
// the table (slots that a dropped record left claimed hold no record and answer as free ones).
inline void reset_fixup_table(FixupTable& t) {
    if (t.records.empty() && t.key_counter == -3 && t.reserved == -2 && t.break_key == 0 && !t.stale &&
        t.destination_bound == INT32_MIN && t.references.empty())
        return;
    empty_fixup_table(t);
}

// End of a body: chooses the short form of every jump that fits, compacts the body and
// patches every displacement.
void resolve_body_fixups(Compilation& c);
// End of the compilation: writes every absolute reference.
void resolve_global_fixups(Compilation& c);

// The chain of the records aimed at `destination`: its first record and the one after
// `record`, -1 at the end. Used by retarget_fixups.
int first_fixup_to(FixupTable& t, int destination);
int next_fixup_to(const FixupTable& t, int record);
// Aims `record` at `destination`, moving it to that destination's chain.
void set_fixup_destination(FixupTable& t, int record, int destination);

template <typename Retarget>
void retarget_fixups(FixupTable& t, int destination, Retarget retarget) {
    for (int i = first_fixup_to(t, destination); i != -1;) {
        const int next = next_fixup_to(t, i);
        ++t.visited;
        const int target = retarget(t.records[static_cast<std::size_t>(i)]);
        if (target != destination) set_fixup_destination(t, i, target);
        i = next;
    }
}

}  // namespace kc32
