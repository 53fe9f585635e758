#include "codegen/debug_lines.h"

#include <algorithm>
#include <climits>

#include "compilation.h"

namespace kc32 {

namespace {

// The table grows this many records at a time.
constexpr std::size_t kLineGrowth = 100;

}  // namespace

void debug_record_line(Compilation& c, int position, int line) {
    DebugLineTable& t = c.debug_lines;
    std::vector<DebugLine>& e = t.entries;
    if (e.size() == e.capacity()) e.reserve(e.size() + kLineGrowth);
    e.push_back({c.lex.current.debug_entry, line, position});
    t.high = std::max(t.high, position);
}

void debug_begin_body(Compilation& c) {
    DebugLineTable& t = c.debug_lines;
    t.body_first = t.entries.size();
    t.before_body = t.high;
}

std::size_t debug_lines_from(const DebugLineTable& t, int position) {
    return position >= t.before_body ? t.body_first : 0;
}

void debug_forget_body_start(DebugLineTable& t) {
    t.body_first = 0;
    t.before_body = INT_MIN;
}

void debug_shift_lines(Compilation& c, int delta, int position) {
    debug_move_lines(c.debug_lines, position, [delta](int p) { return p + delta; });
}

void debug_forget_lines(Compilation& c, int position) {
    DebugLineTable& t = c.debug_lines;
    // Records before body_first lie at or below before_body; none of them goes when the
    // code removed begins above that.
    const std::size_t from = position > t.before_body ? t.body_first : 0;
    const auto first = t.entries.begin() + static_cast<std::ptrdiff_t>(from);
    t.entries.erase(std::remove_if(first, t.entries.end(), [position](const DebugLine& d) { return d.position >= position; }),
                    t.entries.end());
    if (from < t.body_first) debug_forget_body_start(t);
}

}  // namespace kc32
