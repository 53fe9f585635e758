#include "codegen/debug_lines.h"

#include "compilation.h"

namespace kc32 {

namespace {

// The table grows this many records at a time.
constexpr std::size_t kLineGrowth = 100;

}  // namespace

void debug_record_line(Compilation& c, int position, int line) {
    std::vector<DebugLine>& e = c.debug_lines.entries;
    if (e.size() == e.capacity()) e.reserve(e.size() + kLineGrowth);
    e.push_back({c.lex.current.debug_entry, line, position});
}

void debug_shift_lines(Compilation& c, int delta, int position) {
    for (DebugLine& d : c.debug_lines.entries)
        if (d.position > position) d.position += delta;
}

void debug_forget_lines(Compilation& c, int position) {
    std::erase_if(c.debug_lines.entries, [position](const DebugLine& d) { return d.position >= position; });
}

}  // namespace kc32
