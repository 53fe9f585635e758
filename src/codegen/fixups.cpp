#include "codegen/fixups.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codegen/debug_lines.h"
#include "codegen/instructions.h"
#include "codegen/jumps.h"
#include "compilation.h"
#include "diagnostics/report.h"

namespace kc32 {

namespace {

constexpr int kLongestJump = 32767;

bool is_jump_kind(int kind) { return kind >= JMP && kind <= JFS; }
bool is_short_kind(int kind) { return kind >= JMPS && kind <= JFS; }

SourcePos record_pos(const Fixup& f) { return {f.column, f.line, f.file}; }

// How many of the ascending `values` lie below `position`.
int count_below(const std::vector<int>& values, int position) {
    return static_cast<int>(std::lower_bound(values.begin(), values.end(), position) - values.begin());
}

// A jump whose displacement cannot be held in 16 bits ends the run.
void check_ranges(Compilation& c, const FixupTable& t) {
    for (const Fixup& f : t.records) {
        if (!f.active || f.origin == -1 || !is_jump_kind(f.kind)) continue;
        if (std::llabs(static_cast<long long>(f.destination) - f.origin) > kLongestJump)
            report_msg_at(c, record_pos(f), Msg::RangeTooLarge);
    }
}

// Every record to patch must aim at a placed target and not come before the record made
// before it, and its 16-bit field must lie inside [low, high). With `strict` (compaction of a
// body relies on it) the records to patch must also follow one another strictly.
// Returns false after reporting every record that breaks a rule.
bool check_order(Compilation& c, const FixupTable& t, int low, int high, bool strict) {
    bool sound = true;
    int previous = 0;
    int last_patched = low - 1;
    for (const Fixup& f : t.records) {
        if (f.active && f.origin != -1) {
            if (f.origin < previous || f.destination < 0 || (strict && f.origin <= last_patched) || f.origin < low || f.origin > high - 2) {
                report_msg_general(c, Msg::UndefinedFixup, {f.origin, f.destination});
                sound = false;
            } else {
                last_patched = f.origin;
            }
        }
        previous = f.origin;
    }
    return sound;
}

// Chains by destination ------------------------------------------------------------------

constexpr std::size_t kFirstSlots = 64;


std::size_t slot_of(int destination, std::size_t mask) {
    return (static_cast<std::uint32_t>(destination) * 0x9E3779B1u >> 7) & mask;
}

// The slot of `destination` in the hash, or the free slot where it would go.
FixupChains::Slot& find_hashed_slot(FixupChains& h, int destination) {
    const std::size_t mask = h.slots.size() - 1;
    for (std::size_t i = slot_of(destination, mask);; i = (i + 1) & mask) {
        FixupChains::Slot& s = h.slots[i];
        if (s.generation != h.generation || s.destination == destination) return s;
    }
}

// The slot of `destination`, or a slot not in use where it has none.
FixupChains::Slot& find_slot(FixupChains& h, int destination) {
    const std::size_t k = key_index(destination);
    if (k != kMostKeySlots) {
        if (k < h.key_slots.size()) return h.key_slots[k];
        h.no_slot = {};
        return h.no_slot;
    }
    return find_hashed_slot(h, destination);
}

// Makes room for the slot of the key at `k` in `key_slots`.
[[gnu::noinline]] void grow_key_slots(FixupChains& h, std::size_t k) {
    h.key_slots.resize(std::max(k + 1, 2 * h.key_slots.size()));
    // Placing a key looks for nothing in a table whose hash has no slots yet.
    if (h.slots.empty()) h.slots.resize(kFirstSlots);
}

FixupChains::Slot& claim_hashed_slot(FixupChains& h, int destination);

// The slot of `destination`, taken when it has none. Taking a key's slot never moves the
// slots of the placed destinations, nor the other way round.
inline FixupChains::Slot& claim_slot(FixupChains& h, int destination) {
    const std::size_t k = key_index(destination);
    if (k == kMostKeySlots) return claim_hashed_slot(h, destination);
    if (k >= h.key_slots.size()) grow_key_slots(h, k);
    FixupChains::Slot& s = h.key_slots[k];
    if (s.generation != h.generation) s = {destination, -1, h.generation};
    return s;
}

[[gnu::noinline]] FixupChains::Slot& claim_hashed_slot(FixupChains& h, int destination) {
    if ((h.used + 1) * 2 > h.slots.size()) {
        // The new slots are all of generation 0, which no table ever has.
        std::vector<FixupChains::Slot> old(std::max(kFirstSlots, h.slots.size() * 2));
        old.swap(h.slots);
        for (const FixupChains::Slot& s : old)
            if (s.generation == h.generation) find_hashed_slot(h, s.destination) = s;
    }
    FixupChains::Slot& s = find_hashed_slot(h, destination);
    if (s.generation != h.generation) {
        s = {destination, -1, h.generation};
        ++h.used;
    }
    return s;
}

// Puts `record` at the head of the chain whose slot is `s`.
void link_to(FixupChains& h, FixupChains::Slot& s, int record) {
    FixupChains::Link& l = h.links[static_cast<std::size_t>(record)];
    l.previous = -1;
    l.next = s.first;
    if (s.first != -1) h.links[static_cast<std::size_t>(s.first)].previous = record;
    s.first = record;
}

// Takes `record` out of its chain; `head` gives the chain's slot, looked up only when the
// record is the first.
template <typename Head>
void unlink_from(FixupChains& h, int record, Head head) {
    const FixupChains::Link l = h.links[static_cast<std::size_t>(record)];
    if (l.previous != -1)
        h.links[static_cast<std::size_t>(l.previous)].next = l.next;
    else
        head().first = l.next;
    if (l.next != -1) h.links[static_cast<std::size_t>(l.next)].previous = l.previous;
}

// True when `record` belongs to a chain: every record does, except those aimed at a placed
// position in a table without placed chains.
bool chained(const FixupTable& t, int record) {
    return t.records[static_cast<std::size_t>(record)].destination < 0 || t.placed_chains;
}

// Puts `record` at the head of the chain of its destination.
void link_record(FixupTable& t, int record) {
    if (!chained(t, record)) {
        t.chains.links[static_cast<std::size_t>(record)] = {};
        return;
    }
    link_to(t.chains, claim_slot(t.chains, t.records[static_cast<std::size_t>(record)].destination), record);
}

// Takes `record` out of the chain of its destination.
void unlink_record(FixupTable& t, int record) {
    if (!chained(t, record)) return;
    unlink_from(t.chains, record, [&t, record]() -> FixupChains::Slot& {
        return find_slot(t.chains, t.records[static_cast<std::size_t>(record)].destination);
    });
}

// The active records of the chain whose slot is `from` take `position` as their destination
// and leave that chain; `relink(record)` then puts each where the table keeps it. The
// cancelled records stay behind.
template <typename Relink>
void move_active_records(FixupTable& t, FixupChains::Slot& from, int position, Relink relink) {
    FixupChains& h = t.chains;
    for (int i = from.first; i != -1;) {
        const int next = h.links[static_cast<std::size_t>(i)].next;
        ++t.visited;
        Fixup& f = t.records[static_cast<std::size_t>(i)];
        if (f.active) {
            unlink_from(h, i, [&from]() -> FixupChains::Slot& { return from; });
            f.destination = position;
            relink(i);
            t.destination_bound = std::max(t.destination_bound, position);
        }
        i = next;
    }
}

// place_fixups in a table without placed chains: the moved records belong to no chain.
void place_unchained(FixupTable& t, FixupChains::Slot& from, int position) {
    FixupChains& h = t.chains;
    move_active_records(t, from, position, [&h](int i) { h.links[static_cast<std::size_t>(i)] = {}; });
}

// Key references ----------------------------------------------------------------------------

// Room for the keys of a run of references is taken in one step: the heads of most runs.
constexpr std::size_t kFirstReferenceHeads = 4096;

// Makes room for one more reference and for the head of the key at `k`.
[[gnu::noinline]] void make_reference_room(FixupTable& t, std::size_t k) {
    if (k >= t.reference_heads.size())
        t.reference_heads.resize(std::max({k + 1, 2 * t.reference_heads.size(), kFirstReferenceHeads}), -1);
    KeyReferenceStore& refs = t.references;
    if (refs.count == refs.capacity) {
        refs.blocks.push_back(std::make_unique_for_overwrite<KeyReference[]>(KeyReferenceStore::kBlockSize));
        refs.capacity += KeyReferenceStore::kBlockSize;
    }
}

// The bound on the destinations covers the active references too.
void raise_bound_by_references(FixupTable& t) {
    for (std::size_t i = 0; i < t.references.size(); ++i) {
        const KeyReference& r = t.references[i];
        if (r.active) t.destination_bound = std::max(t.destination_bound, r.destination);
    }
}

// Moves the origins and destinations above `position` of the active references to `moved`
// of them, as move_positions_above does for the records. The origins above the position are
// the tail of the references; false, with nothing moved, where the tail holds a cancelled
// reference (which keeps its origin) or would fall below the reference before it: the caller
// then makes the references records and moves those.
template <typename Move>
bool move_references_above(FixupTable& t, int position, Move moved) {
    KeyReferenceStore& refs = t.references;
    if (refs.empty()) return true;
    if (position < -1) return false;
    std::size_t tail = refs.size();
    while (tail != 0 && refs[tail - 1].origin > position) {
        --tail;
        if (!refs[tail].active) return false;
    }
    if (tail != refs.size() && tail != 0 && moved(refs[tail].origin) < refs[tail - 1].origin) return false;
    for (std::size_t i = tail; i < refs.size(); ++i) {
        refs[i].origin = moved(refs[i].origin);
        ++t.visited;
    }
    refs.last_origin = refs.back().origin;
    if (t.destination_bound <= position) return true;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        KeyReference& r = refs[i];
        ++t.visited;
        if (!r.active || r.destination <= position) continue;
        r.destination = moved(r.destination);
        t.destination_bound = std::max(t.destination_bound, r.destination);
    }
    return true;
}

// The references whose origin lies strictly between `lower` and `upper` are cancelled.
void cancel_references(FixupTable& t, int lower, int upper) {
    KeyReferenceStore& refs = t.references;
    // The first reference whose origin lies above `lower`.
    std::size_t low = 0, high = refs.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (refs[middle].origin > lower)
            high = middle;
        else
            low = middle + 1;
    }
    for (std::size_t i = low; i < refs.size() && refs[i].origin < upper; ++i) {
        refs[i].active = 0;
        ++t.visited;
    }
}

// Records by origin ------------------------------------------------------------------------

bool indexed_by_origin(const Fixup& f) { return f.active && f.origin != -1; }

// The place in `by_origin` of the first record whose origin is above `position`.
std::vector<std::int32_t>::iterator first_origin_above(FixupTable& t, int position) {
    return std::upper_bound(t.by_origin.begin(), t.by_origin.end(), position, [&t](int p, std::int32_t r) {
        return p < t.records[static_cast<std::size_t>(r)].origin;
    });
}

// The same place, searched for from the end of the list: a shift mostly concerns the newest
// records, so the steps doubling from the end find it in the logarithm of the tail's length.
std::vector<std::int32_t>::iterator first_origin_above_from_end(FixupTable& t, int position) {
    // Most shifts move a record or two: those are found by looking at them one by one.
    auto last = t.by_origin.end();
    for (int i = 0; i < 4; ++i) {
        if (last == t.by_origin.begin() || t.records[static_cast<std::size_t>(*(last - 1))].origin <= position)
            return last;
        --last;
    }
    const auto above = [&t, position](std::int32_t r) { return t.records[static_cast<std::size_t>(r)].origin > position; };
    auto low = t.by_origin.end();  // every record from here on lies above the position
    std::ptrdiff_t step = 1;
    while (low != t.by_origin.begin()) {
        const auto probe = low - std::min(step, low - t.by_origin.begin());
        if (!above(*probe))
            return std::partition_point(probe + 1, low, [&above](std::int32_t r) { return !above(r); });
        low = probe;
        step *= 2;
    }
    return low;
}

void index_origin(FixupTable& t, int record) {
    const int origin = t.records[static_cast<std::size_t>(record)].origin;
    if (t.by_origin.empty() || t.records[static_cast<std::size_t>(t.by_origin.back())].origin <= origin)
        t.by_origin.push_back(record);  // the usual case: code grows upwards
    else
        t.by_origin.insert(first_origin_above(t, origin), record);
}

void unindex_origin(FixupTable& t, int record) {
    const int origin = t.records[static_cast<std::size_t>(record)].origin;
    auto at = first_origin_above(t, origin);
    while (*--at != record) {
    }
    t.by_origin.erase(at);
}

// Builds every index from the records.
void rebuild_indices(FixupTable& t) {
    t.stale = false;
    FixupChains& h = t.chains;
    ++h.generation;
    h.used = 0;
    h.links.assign(t.records.size(), {});
    t.by_origin.clear();
    t.destination_bound = INT32_MIN;
    for (std::size_t i = 0; i < t.records.size(); ++i) {
        const Fixup& f = t.records[i];
        link_record(t, static_cast<int>(i));
        if (indexed_by_origin(f)) t.by_origin.push_back(static_cast<std::int32_t>(i));
        if (f.active) t.destination_bound = std::max(t.destination_bound, f.destination);
    }
    std::stable_sort(t.by_origin.begin(), t.by_origin.end(), [&t](std::int32_t a, std::int32_t b) {
        return t.records[static_cast<std::size_t>(a)].origin < t.records[static_cast<std::size_t>(b)].origin;
    });
    raise_bound_by_references(t);
    t.visited += static_cast<std::int64_t>(t.records.size());
}

void refresh(FixupTable& t) {
    if (t.stale) rebuild_indices(t);
}

// Moves every origin and destination above `position` of the active records to `moved` of
// it. `moved` never lowers a position to `position` or below it by more than it lowers the
// positions next to it, and keeps the order of the positions above `position`.
template <typename Move>
void move_positions_above(FixupTable& t, int position, Move moved) {
    refresh(t);
    // The usual case at the end of a body: nothing of this table lies above the position.
    if (position >= -1 && t.destination_bound <= position &&
        (t.by_origin.empty() || t.records[static_cast<std::size_t>(t.by_origin.back())].origin <= position))
        return;
    if (position < -1) {
        // Markers (origin -1) are concerned too: simply look at every record.
        for (Fixup& f : t.records) {
            if (!f.active) continue;
            if (f.origin > position) f.origin = moved(f.origin);
            if (f.destination > position) f.destination = moved(f.destination);
        }
        rebuild_indices(t);
        return;
    }
    // Origins: the records above the position are the tail of the ordered list, and they keep
    // their order among themselves. Only where the lowered tail meets the records just below
    // the position can the order need repair.
    const auto tail = first_origin_above_from_end(t, position);
    for (auto at = tail; at != t.by_origin.end(); ++at) {
        Fixup& f = t.records[static_cast<std::size_t>(*at)];
        f.origin = moved(f.origin);
        ++t.visited;
    }
    if (tail != t.by_origin.begin() && tail != t.by_origin.end() &&
        t.records[static_cast<std::size_t>(*(tail - 1))].origin > t.records[static_cast<std::size_t>(*tail)].origin) {
        const int lowest = t.records[static_cast<std::size_t>(*tail)].origin;
        const auto from = std::upper_bound(t.by_origin.begin(), tail, lowest, [&t](int p, std::int32_t r) {
            return p < t.records[static_cast<std::size_t>(r)].origin;
        });
        std::inplace_merge(from, tail, t.by_origin.end(), [&t](std::int32_t a, std::int32_t b) {
            return t.records[static_cast<std::size_t>(a)].origin < t.records[static_cast<std::size_t>(b)].origin;
        });
    }
    // Destinations: nothing to do unless one may lie above the position.
    if (t.destination_bound <= position) return;
    t.destination_bound = INT32_MIN;
    for (std::size_t i = 0; i < t.records.size(); ++i) {
        Fixup& f = t.records[i];
        ++t.visited;
        if (!f.active) continue;
        if (f.destination > position) set_fixup_destination(t, static_cast<int>(i), moved(f.destination));
        t.destination_bound = std::max(t.destination_bound, f.destination);
    }
    raise_bound_by_references(t);  // moved already by move_references_above
}

// move_positions_above with the references, which move first.
template <typename Move>
void move_all_positions_above(FixupTable& t, int position, Move moved) {
    if (!move_references_above(t, position, moved)) merge_key_references(t);
    move_positions_above(t, position, moved);
}

}  // namespace

FixupTable& context_fixups(Compilation& c) {
    return c.gen.decl_context == kContextTopLevel ? c.global_fixups : c.body_fixups;
}

int new_fixup_key_made(Compilation& c, FixupTable& t) {
    if (t.key_counter == INT32_MIN) {
        report_msg_general(c, Msg::FixupTableOverflow);
        return t.key_counter;  // only reached when fatal errors do not end the run
    }
    --t.key_counter;
    if (t.key_counter >= 0) report_msg_general(c, Msg::FixupTableOverflow);
    return t.key_counter;
}

int add_fixup(Compilation& c, FixupTable& t, int destination, int origin, int kind) {
    if (destination == -1) destination = new_fixup_key(c, t);
    refresh(t);
    std::vector<Fixup>& r = t.records;
    if (r.capacity() == 0) r.reserve(kFixupFirstCapacity);
    const Token& tok = c.lex.current;
    r.push_back({1, kind, origin, destination, tok.file, tok.line, tok.column});
    t.chains.links.emplace_back();
    const int record = static_cast<int>(r.size()) - 1;
    link_record(t, record);
    if (origin != -1) index_origin(t, record);
    t.destination_bound = std::max(t.destination_bound, destination);
    return destination;
}

int add_key_reference_made(Compilation& c, FixupTable& t, int key, int origin) {
    KeyReferenceStore& refs = t.references;
    const std::size_t k = key_index(key);
    if (t.placed_chains || k == kMostKeySlots || refs.last_origin > origin) return add_fixup(c, t, key, origin, FIX_REF);
    if (k >= t.reference_heads.size() || refs.count == refs.capacity) make_reference_room(t, k);
    return append_key_reference(t, k, key, origin);
}

namespace {

// A reference as the FIX_REF record it stands for; its token position is not kept.
Fixup as_record(const KeyReference& r) { return {r.active, FIX_REF, r.origin, r.destination, 0, 0, 0}; }

// Calls `visit` with the records and the references of `t` in the order made, the references
// as records, while it returns true; false when it stopped.
template <typename Visit>
bool visit_in_order(const FixupTable& t, Visit visit) {
    std::size_t j = 0;
    const std::size_t n = t.records.size();
    for (std::size_t i = 0;; ++i) {
        for (; j < t.references.size() && (i >= n || static_cast<std::size_t>(t.references[j].made_after) <= i); ++j)
            if (!visit(as_record(t.references[j]))) return false;
        if (i >= n) return true;
        if (!visit(t.records[i])) return false;
    }
}

}  // namespace

std::vector<Fixup> fixups_in_order(const FixupTable& t) {
    std::vector<Fixup> all;
    all.reserve(t.records.size() + t.references.size());
    visit_in_order(t, [&all](const Fixup& f) {
        all.push_back(f);
        return true;
    });
    return all;
}

void merge_key_references(FixupTable& t) {
    if (t.references.empty()) return;
    t.records = fixups_in_order(t);
    t.references.clear();
    t.reference_heads.clear();
    rebuild_indices(t);
}

int first_fixup_to(FixupTable& t, int destination) {
    refresh(t);
    // The chains hold records only: references kept apart become records first, so that a
    // question asked of the global table sees its pending calls too. Body tables keep none.
    if (!t.references.empty()) [[unlikely]]
        merge_key_references(t);
    if (t.chains.slots.empty() && key_index(destination) == kMostKeySlots) return -1;
    const FixupChains::Slot& s = find_slot(t.chains, destination);
    return s.generation == t.chains.generation ? s.first : -1;
}

int next_fixup_to(const FixupTable& t, int record) { return t.chains.links[static_cast<std::size_t>(record)].next; }

void set_fixup_destination(FixupTable& t, int record, int destination) {
    unlink_record(t, record);
    t.records[static_cast<std::size_t>(record)].destination = destination;
    link_record(t, record);
    if (t.records[static_cast<std::size_t>(record)].active)
        t.destination_bound = std::max(t.destination_bound, destination);
}

void place_fixups(FixupTable& t, int key, int position) {
    // What retarget_fixups does with a target of `position` for each active record, with the
    // two chains looked up once instead of at every record. The position's slot is claimed
    // first: claiming may rebuild the slots, which would move the key's.
    refresh(t);
    if (key == position) return;
    // The references first: a key placed at another key makes them records, placed below.
    if (!t.references.empty()) place_references(t, key, position);
    if (t.chains.slots.empty()) return;
    FixupChains& h = t.chains;
    FixupChains::Slot* key_slot = &find_slot(h, key);
    if (key_slot->generation != h.generation || key_slot->first == -1) return;
    if (!t.placed_chains && position >= 0) {
        place_unchained(t, *key_slot, position);
        return;
    }
    FixupChains::Slot& to = claim_slot(h, position);
    // Only a key kept in the hash (millions of keys into a run) can have been moved.
    if (key_index(key) == kMostKeySlots) key_slot = &find_slot(h, key);
    move_active_records(t, *key_slot, position, [&h, &to](int i) { link_to(h, to, i); });
}

bool has_fixup_to(FixupTable& t, int position) {
    for (int i = first_fixup_to(t, position); i != -1; i = next_fixup_to(t, i)) {
        ++t.visited;
        if (t.records[static_cast<std::size_t>(i)].active) return true;
    }
    return false;
}

void cancel_fixups(FixupTable& t, int lower, int upper) {
    refresh(t);
    if (!t.references.empty()) cancel_references(t, lower, upper);
    if (lower < -1 && upper > -1) {
        // Markers (origin -1) are concerned too: simply look at every record.
        for (Fixup& f : t.records)
            if (f.origin > lower && f.origin < upper) f.active = 0;
        rebuild_indices(t);
        return;
    }
    if (lower >= upper) return;
    const auto from = first_origin_above(t, lower);
    auto to = from;
    while (to != t.by_origin.end() && t.records[static_cast<std::size_t>(*to)].origin < upper) {
        t.records[static_cast<std::size_t>(*to)].active = 0;
        ++t.visited;
        ++to;
    }
    t.by_origin.erase(from, to);
}

namespace {

// Most shifts move the origins of the newest record or two and no destination: an empty FRAME
// leaving a body moves the body's calls, the newest records of the global table. Those are
// moved here, when they stay above the records below them; false, with nothing moved, leaves
// the shift to move_positions_above.
bool shift_newest_origins(FixupTable& t, int delta, int position) {
    if (t.stale || position < -1 || t.destination_bound > position) return false;
    const auto origin_of = [&t](std::int32_t r) -> std::int32_t& { return t.records[static_cast<std::size_t>(r)].origin; };
    const auto begin = t.by_origin.begin();
    const auto end = t.by_origin.end();
    auto tail = end;
    for (int i = 0; i < 2 && tail != begin && origin_of(*(tail - 1)) > position; ++i) --tail;
    if (tail == end) return true;  // nothing lies above the position
    if (tail != begin && (origin_of(*(tail - 1)) > position || origin_of(*(tail - 1)) > origin_of(*tail) + delta))
        return false;
    for (auto at = tail; at != end; ++at) {
        origin_of(*at) += delta;
        ++t.visited;
    }
    return true;
}

// Any other shift, out of line so that the common one saves and restores little.
[[gnu::noinline]] void shift_positions_above(FixupTable& t, int delta, int position) {
    move_positions_above(t, position, [delta](int p) { return p + delta; });
}

}  // namespace

void shift_fixups(Compilation& c, FixupTable& t, int delta, int position) {
    if (!t.references.empty() && !move_references_above(t, position, [delta](int p) { return p + delta; }))
        merge_key_references(t);
    if (!shift_newest_origins(t, delta, position)) shift_positions_above(t, delta, position);
    if (&t == &c.body_fixups && c.options.debug_info) debug_shift_lines(c, delta, position);
}

void drop_last_fixup(Compilation& c) {
    FixupTable& t = context_fixups(c);
    // The newest may be a reference: it is then the last record once they are merged.
    if (!t.references.empty() && static_cast<std::size_t>(t.references.back().made_after) >= t.records.size())
        merge_key_references(t);
    if (t.records.empty()) {
        report_internal(c, message_entry(Msg::FixupError).text);
        return;
    }
    refresh(t);
    const int record = static_cast<int>(t.records.size()) - 1;
    unlink_record(t, record);
    if (indexed_by_origin(t.records.back())) unindex_origin(t, record);
    t.records.pop_back();
    t.chains.links.pop_back();
}

void empty_fixup_table(FixupTable& t) {
    // The storage is kept for the next body: only the contents go.
    t.records.clear();
    t.chains.links.clear();
    ++t.chains.generation;
    t.chains.used = 0;
    t.by_origin.clear();
    t.destination_bound = INT32_MIN;
    t.stale = false;
    t.key_counter = -3;
    t.reserved = -2;
    t.break_key = 0;
    t.references.clear();
    t.reference_heads.clear();
}

void resolve_body_fixups(Compilation& c) {
    if (c.diag.error_count != 0) return;
    FixupTable& t = c.body_fixups;
    const int start = c.gen.body_start;
    const int old_end = c.code.position;
    if (start < 0 || start > old_end) {
        report_internal(c, message_entry(Msg::FixupError).text);
        return;
    }
    int length = old_end - start;
    if (t.records.empty()) {  // a body without jumps or markers keeps its bytes as they are
        c.gen.body_length = length;
        return;
    }

    check_ranges(c, t);
    // Bytes are moved below only where every origin is known to be sound.
    if (!check_order(c, t, start + 1, old_end, true)) return;

    // One pass: a jump that fits a byte loses the second byte of its field, and every
    // position behind it moves back by one. The records follow their origins in strict order,
    // so when a record is judged, each of its positions has moved back by the number of fields
    // shortened before it that lie below it: the positions are worked out from the list of
    // those fields instead of being moved at each one, and all are brought up to date once.
    std::vector<int> shortened;  // origins of the shortened fields as they were; ascending
    shortened.reserve(t.records.size());
    for (Fixup& f : t.records) {
        if (!f.active || f.origin == -1) continue;
        const int origin = f.origin - static_cast<int>(shortened.size());
        const int destination = f.destination - count_below(shortened, f.destination);
        const int distance = destination - origin;
        if (distance < -128 || distance > 127) continue;
        shortened.push_back(f.origin);
        f.kind = short_jump_kind(c, f.kind);
    }
    if (!shortened.empty()) {
        const int first = shortened.front();
        const auto moved = [&shortened](int position) { return position - count_below(shortened, position); };
        // Every record of the body is looked at below anyway: its positions are moved in
        // place, and its indices are built again should they be needed before the next body.
        // The origins ascend (the order check made sure), so the shortened fields below each
        // are counted on from the record before instead of searched for.
        std::size_t below = 0;
        for (Fixup& f : t.records) {
            if (!f.active) continue;
            if (f.origin > first) {
                while (below < shortened.size() && shortened[below] < f.origin) ++below;
                f.origin -= static_cast<int>(below);
            }
            if (f.destination > first) f.destination = moved(f.destination);
        }
        t.stale = true;
        // Of the global table only the records behind the first shortened field move.
        move_all_positions_above(c.global_fixups, first, moved);
        if (c.options.debug_info) debug_move_lines(c.debug_lines, first, moved);
    }

    // Origins and destinations are final now; bring the bytes into line and patch them.
    std::uint8_t* code = c.code.storage.get();
    int read = start, write = start, removed = 0;
    for (const Fixup& f : t.records) {
        if (!f.active || f.origin == -1) continue;
        int distance = f.destination - f.origin;
        if (is_short_kind(f.kind)) {
            int keep = f.origin + removed + 1 - read;  // up to the first byte of the field
            std::memmove(code + write, code + read, static_cast<std::size_t>(keep));
            write += keep;
            read += keep + 1;
            ++removed;
            --length;
            code[f.origin - 1] = static_cast<std::uint8_t>(short_jump_kind(c, code[f.origin - 1]));
            code[f.origin] = static_cast<std::uint8_t>(distance);
        } else {
            if (distance > kLongestJump) report_msg_at(c, record_pos(f), Msg::JumpTooFar);
            int at = f.origin + removed;
            code[at] = static_cast<std::uint8_t>(distance);
            code[at + 1] = static_cast<std::uint8_t>(distance >> 8);
        }
    }
    std::memmove(code + write, code + read, static_cast<std::size_t>(old_end - read));
    c.gen.body_length = length;
    c.code.position = start + length;
    if (removed != 0) c.code.last_instruction = -1;
}

namespace {

// Patches every record of the global table in one pass as long as none would be reported by
// check_ranges or check_order; false at the first that would, where the checks take over.
bool patch_sound_references(Compilation& c, const FixupTable& t) {
    std::uint8_t* const code = c.code.storage.get();
    const int last = c.code.position - 2;
    int previous = 0;
    const auto patch = [&](const Fixup& f) {
        const int origin = f.origin;
        const int destination = f.destination;
        if (f.active && origin != -1) {
            if (origin < previous || destination < 0 || origin < 0 || origin > last) return false;
            if (is_jump_kind(f.kind) && std::llabs(static_cast<long long>(destination) - origin) > kLongestJump)
                return false;
            code[origin] = static_cast<std::uint8_t>(destination);
            code[origin + 1] = static_cast<std::uint8_t>(destination >> 8);
        }
        previous = origin;
        return true;
    };
    // Most programs whose references wait for their targets have no other record: the
    // references are then the order made, block by block.
    if (t.records.empty()) {
        const KeyReferenceStore& refs = t.references;
        for (std::size_t b = 0; b * KeyReferenceStore::kBlockSize < refs.count; ++b) {
            const KeyReference* block = refs.blocks[b].get();
            const std::size_t n = std::min(KeyReferenceStore::kBlockSize, refs.count - b * KeyReferenceStore::kBlockSize);
            for (std::size_t i = 0; i < n; ++i)
                if (!patch(as_record(block[i]))) return false;
        }
        return true;
    }
    return visit_in_order(t, patch);
}

}  // namespace

void resolve_global_fixups(Compilation& c) {
    if (c.diag.error_count != 0) return;
    FixupTable& t = c.global_fixups;
    // The usual case; otherwise the checks report in their order and the patching is done
    // over (writing the same bytes again where it had begun).
    if (patch_sound_references(c, t)) return;
    merge_key_references(t);
    check_ranges(c, t);
    check_order(c, t, 0, c.code.position, false);
    // As far as the compiler knows a byte written could change the table or the buffer: the
    // image and its end are taken once.
    std::uint8_t* const code = c.code.storage.get();
    const int last = c.code.position - 2;
    for (const Fixup& f : t.records) {
        if (!f.active || f.origin == -1) continue;
        if (f.origin < 0 || f.origin > last) continue;  // reported by the order check
        code[f.origin] = static_cast<std::uint8_t>(f.destination);
        code[f.origin + 1] = static_cast<std::uint8_t>(f.destination >> 8);
    }
}

}  // namespace kc32
