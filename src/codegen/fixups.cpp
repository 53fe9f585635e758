#include "codegen/fixups.h"

#include <algorithm>
#include <climits>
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

}  // namespace

FixupTable& context_fixups(Compilation& c) {
    return c.gen.decl_context == kContextTopLevel ? c.global_fixups : c.body_fixups;
}

int new_fixup_key(Compilation& c, FixupTable& t) {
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
    std::vector<Fixup>& r = t.records;
    if (r.size() == r.capacity()) r.reserve(r.size() + kFixupGrowth);
    const Token& tok = c.lex.current;
    r.push_back({1, kind, origin, destination, tok.file, tok.line, tok.column});
    return destination;
}

void place_fixups(FixupTable& t, int key, int position) {
    for (Fixup& f : t.records)
        if (f.active && f.destination == key) f.destination = position;
}

bool has_fixup_to(const FixupTable& t, int position) {
    for (const Fixup& f : t.records)
        if (f.active && f.destination == position) return true;
    return false;
}

void cancel_fixups(FixupTable& t, int lower, int upper) {
    for (Fixup& f : t.records)
        if (f.origin > lower && f.origin < upper) f.active = 0;
}

void shift_fixups(Compilation& c, FixupTable& t, int delta, int position) {
    for (Fixup& f : t.records) {
        if (!f.active) continue;
        if (f.origin > position) f.origin += delta;
        if (f.destination > position) f.destination += delta;
    }
    if (&t == &c.body_fixups && c.options.debug_info) debug_shift_lines(c, delta, position);
}

void drop_last_fixup(Compilation& c) {
    FixupTable& t = context_fixups(c);
    if (t.records.empty()) {
        report_internal(c, message_entry(Msg::FixupError).text);
        return;
    }
    t.records.pop_back();
}

void reset_fixup_table(FixupTable& t) {
    std::vector<Fixup>().swap(t.records);
    t.key_counter = -3;
    t.reserved = -2;
    t.break_key = 0;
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
        const auto move_back = [&shortened, first](std::int32_t& position) {
            if (position > first) position -= count_below(shortened, position);
        };
        for (FixupTable* table : {&t, &c.global_fixups}) {
            for (Fixup& f : table->records) {
                if (!f.active) continue;
                move_back(f.origin);
                move_back(f.destination);
            }
        }
        if (c.options.debug_info)
            for (DebugLine& d : c.debug_lines.entries) move_back(d.position);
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

void resolve_global_fixups(Compilation& c) {
    if (c.diag.error_count != 0) return;
    FixupTable& t = c.global_fixups;
    check_ranges(c, t);
    check_order(c, t, 0, c.code.position, false);
    for (const Fixup& f : t.records) {
        if (!f.active || f.origin == -1) continue;
        if (f.origin < 0 || f.origin > c.code.position - 2) continue;  // reported by the order check
        c.code.storage[static_cast<std::size_t>(f.origin)] = static_cast<std::uint8_t>(f.destination);
        c.code.storage[static_cast<std::size_t>(f.origin) + 1] = static_cast<std::uint8_t>(f.destination >> 8);
    }
}

}  // namespace kc32
