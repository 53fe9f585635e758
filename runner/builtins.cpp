// kcrun: the built-in commands the runner models. Each call's arguments are taken from the
// operand stack (and the accumulator) by the catalogue's parameter list of the command, in
// the layout the compiler hands them over; a string result goes into the temporary pushed
// before the arguments (commands below 1024) or into a scratch string in the accumulator.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "codegen/instructions.h"
#include "codegen/set_constants.h"
#include "diagnostics/number_text.h"
#include "editor.h"
#include "session.h"
#include "frontend/numbers.h"
#include "output/macro_reader.h"
#include "symbols/builtins.h"
#include "ui/text_packing.h"

namespace kcrun {

namespace {

// Instruction numbers of the output items' formatting steps, which have no catalogue name.
constexpr int kFormatString = 787, kFormatInteger = 788, kSetRadix = 799, kSetFill = 800;
constexpr int kStringResultInAcc = 1024;  // from here on a string result comes back in acc
// Size of both arrays in Table, and the bound call_builtin checks before indexing them. The
// formatting steps 787 to 800 lie inside this range, which is why format_step gets the number
// first.
constexpr int kBuiltinNumbers = 1403;

// What a handler gets to work with: the machine, the editor, the catalogue record of the command
// and its arguments, already taken off the stack by call_builtin. A handler reads arguments
// through str and num and leaves its result through set.
struct Call {
    Machine& m;
    Editor& e;
    const kc32::BuiltinCommand* record;
    // args[0] is the first parameter. Numbers and string addresses are both kept as plain 32-bit
    // values; the handler decides which it has by calling num or str. A modelled command may have
    // at most eight parameters.
    std::array<std::int32_t, 8> args{};
    // Address of the string temporary; it means something only while has_temp is true.
    std::uint32_t temp = 0;
    bool has_temp = false;

    // Makes a copy, so a handler may keep the text while its result is being written into machine
    // memory.
    std::string str(int i) { return std::string(m.string_at(static_cast<std::uint32_t>(args[i]))); }
    std::int32_t num(int i) const { return args[i]; }
    void set(std::int32_t v) { m.acc = v; }
    // Either way the accumulator ends up with the address of the result, not its text. The
    // record's strlen goes to store_string with the temporary; the scratch string is used for
    // commands that had no temporary pushed.
    void set(std::string_view s) {
        if (has_temp) {
            m.store_string(temp, s, record->strlen);
            m.acc = static_cast<std::int32_t>(temp);
        } else {
            m.acc = static_cast<std::int32_t>(m.scratch_string(s));
        }
    }
    Buffer& b() { return e.buffer(); }
    // Lines are numbered from 1, so b().line has to stay between 1 and the number of lines. The
    // reference dies when a line is inserted or erased or the buffer list changes, so handlers
    // take it again after such a step.
    std::string& line() { return b().lines[static_cast<std::size_t>(b().line - 1)]; }
};

using Handler = void (*)(Call&);

// Ties a handler to a catalogue name. The name must match the record exactly, since handler_table
// leaves out entries whose name it cannot find.
struct Entry {
    std::string_view name;  // the catalogue record, "+" variants included
    Handler run;
};

// Changes the letters a to z only, for instance 97 to 65; other bytes, those above 127 included,
// stay as they are. The length does not change.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Options of the search commands: "i" ignores case, "b" searches backwards, "g" starts at the
// beginning (the end, backwards) of the buffer, "^" anchors at line starts.
struct SearchOptions {
    bool ignore_case = false, backward = false, global = false;
};
// Reads the letters in either case and in any order.
SearchOptions search_options(std::string_view text) {
    SearchOptions o;
    for (char c : text) {
        // Setting bit 0x20 folds capitals to small letters: "G" is 0x47 and becomes 0x67, "g".
        c = static_cast<char>(c | 0x20);
        if (c == 'i') o.ignore_case = true;
        if (c == 'b') o.backward = true;
        if (c == 'g') o.global = true;
    }
    return o;
}

// Offsets here count from 0, and npos means no match. The direction comes from the last parameter,
// not from o.backward. Folding case keeps the length, so an offset found in the folded copy is
// also right in the original text.
std::size_t find_in(const std::string& hay, const std::string& needle, std::size_t from, const SearchOptions& o,
                    bool backward) {
    const std::string h = o.ignore_case ? lower(hay) : hay;
    const std::string n = o.ignore_case ? lower(needle) : needle;
    // The cursor may stand beyond the end of a short line, so a start past the end simply counts
    // as no match.
    if (!backward) return from > h.size() ? std::string::npos : h.find(n, from);
    // For rfind, `from` is the highest offset at which a match may begin; npos allows the whole
    // string.
    return h.rfind(n, from);
}

// Moves the cursor to the next match of `needle`; true when found. Forward searches start at
// the cursor (or the start of the buffer with "g"), after the cursor when `skip` is set.
bool search(Buffer& b, const std::string& needle, const SearchOptions& o, bool skip) {
    // An empty string would match at once at every position, so it is refused here. On this and
    // every other failure the cursor stays where it was, as the search works on copies of line and
    // column.
    if (needle.empty()) return false;
    int line = b.line;
    std::int64_t column = b.column;
    if (o.global) {
        line = o.backward ? static_cast<int>(b.lines.size()) : 1;
        // Backwards, the start is one column past the last character: with a last line "abc" that
        // is column 4, which gives offset 2 below and so still lets a match on "c" count.
        column = o.backward ? static_cast<std::int64_t>(b.lines.back().size()) + 1 : 1;
        // Without this a match in the first column of the buffer would be stepped over.
        skip = false;
    }
    if (!o.backward) {
        // Turns the column into an offset. At column 3 the search begins at offset 2, the cursor
        // itself, or at offset 3 with `skip`.
        std::size_t from = static_cast<std::size_t>(column - 1 + (skip ? 1 : 0));
        // Only the first line is searched from the cursor; the step sets `from` to 0 so that later
        // lines are searched whole.
        for (int l = line; l <= static_cast<int>(b.lines.size()); ++l, from = 0) {
            std::size_t at = find_in(b.lines[static_cast<std::size_t>(l - 1)], needle, from, o, false);
            if (at != std::string::npos) {
                b.line = l;
                b.column = static_cast<int>(at) + 1;
                return true;
            }
        }
        return false;
    }
    // A match has to begin before the cursor: column 5 gives offset 3, which is column 4. Column 1
    // gives -1, meaning nothing on this line can qualify.
    std::int64_t from = column - 2;  // before the cursor
    for (int l = line; l >= 1; --l) {
        const std::string& text = b.lines[static_cast<std::size_t>(l - 1)];
        // Lines above the cursor's are searched from their end.
        if (l != line) from = static_cast<std::int64_t>(text.size());
        // A negative offset turned into size_t would become huge and make rfind search the whole
        // line, so such a line is passed over.
        if (from >= 0) {
            std::size_t at = find_in(text, needle, static_cast<std::size_t>(from), o, true);
            if (at != std::string::npos) {
                b.line = l;
                b.column = static_cast<int>(at) + 1;
                return true;
            }
        }
    }
    return false;
}

// Writes by length, so zero bytes in the text go out too; no newline is added.
void write_text(std::FILE* f, std::string_view s) { std::fwrite(s.data(), 1, s.size(), f); }

// Pads `text` to `width` with the fill character: on the left for a positive width (right
// aligned), on the right for a negative one.
std::string pad(std::string text, std::int32_t width, int fill) {
    // Widened to 64 bits first, because the smallest 32-bit number has no positive counterpart in
    // 32 bits.
    const std::int64_t w = width < 0 ? -static_cast<std::int64_t>(width) : width;
    // Text that is already wide enough is returned whole, not cut.
    if (static_cast<std::int64_t>(text.size()) >= w) return text;
    // For "42" and width 5 this is three fill characters, put in front; with width -5 the same
    // three go behind.
    std::string padding(static_cast<std::size_t>(w - static_cast<std::int64_t>(text.size())), static_cast<char>(fill));
    return width < 0 ? text + padding : padding + text;
}

// Refuses to leave the buffer and then changes nothing. The column is kept, so after moving to a
// shorter line the cursor may stand past its end.
bool move_line(Buffer& b, int delta) {
    const int target = b.line + delta;
    if (target < 1 || target > static_cast<int>(b.lines.size())) return false;
    b.line = target;
    return true;
}

// Inserts `text` at the cursor, padding a short line with blanks; the cursor moves past it.
void insert_at_cursor(Buffer& b, std::string& line, const std::string& text) {
    // With the cursor at column 6 on "abc" the line grows to five characters, so the insertion
    // point exists. `line` has to be the line the cursor is on.
    if (static_cast<int>(line.size()) < b.column - 1) line.resize(static_cast<std::size_t>(b.column - 1), ' ');
    line.insert(static_cast<std::size_t>(b.column - 1), text);
    b.column += static_cast<int>(text.size());
    b.modified = true;
}

// The character at the cursor, or -1 past the end of the line.
int cursor_char(Call& c) {
    const std::string& t = c.line();
    const int col = c.b().column;
    // The cast to an unsigned byte gives 0 to 255, so a character above 127 cannot be mistaken for
    // the -1 that marks the end of the line.
    return col <= static_cast<int>(t.size()) ? static_cast<std::uint8_t>(t[static_cast<std::size_t>(col - 1)]) : -1;
}

// Splits the current line at the cursor; the rest becomes the next line.
void split_line(Buffer& b) {
    std::string& t = b.lines[static_cast<std::size_t>(b.line - 1)];
    // With the cursor past the end of the line the split falls at the end, and the new line is
    // empty.
    const std::size_t at = std::min(t.size(), static_cast<std::size_t>(b.column - 1));
    // The rest is copied out before the insertion below, which may move the lines in memory and
    // invalidate `t`.
    std::string rest = t.substr(at);
    t.resize(at);
    // As lines count from 1, begin() + b.line is the place right after the current line. The
    // cursor is left where it was; CReturn moves it itself.
    b.lines.insert(b.lines.begin() + b.line, rest);
    b.modified = true;
}

// The cast matters: isalnum is undefined for negative values, which a plain char may hold.
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The session of keys and menus; without one (the runner always attaches it) the command
// cannot be modelled.
Session& session(Call& c) {
    // The dereference that follows relies on fail not returning.
    if (!c.e.session) c.m.fail("not supported by kcrun: " + std::string(c.record->name));
    return *c.e.session;
}

// One handler per modelled command. Yes/no results are passed to set as 1 or 0, and positions
// count from 1 with 0 for "not found". A handler that does not call set leaves the accumulator
// alone, and call_builtin then adjusts it by the record's result type.
const Entry kEntries[] = {
    // Output.
    {"Message", [](Call& c) { write_text(c.e.out, std::string(c.m.string_at(static_cast<std::uint32_t>(c.m.acc))) + "\n"); }},
    {"Warn", [](Call& c) { write_text(c.e.err, std::string(c.m.string_at(static_cast<std::uint32_t>(c.m.acc))) + "\n"); }},
    {"Write", [](Call& c) { write_text(c.e.out, c.m.string_at(static_cast<std::uint32_t>(c.m.acc))); }},
    {"WriteLine", [](Call& c) { write_text(c.e.out, "\n"); }},
    // Strings and numbers.
    {"Str", [](Call& c) { c.set(kc32::number_to_text(c.num(0), c.num(1) == 0 ? 10 : c.num(1))); }},
    {"Val", [](Call& c) {
        std::string s = c.str(0);
        // Leading blanks and one minus sign are handled here, the digits by convert_number. "
        // -12" stops at offset 3, converts "12" and gives -12.
        std::size_t i = 0;
        while (i < s.size() && s[i] == ' ') ++i;
        bool negative = i < s.size() && s[i] == '-';
        if (negative) ++i;
        kc32::ConvertedNumber n = kc32::convert_number(c.num(1), std::string_view(s).substr(i));
        // Negated as an unsigned number, so that the smallest 32-bit value wraps onto itself
        // instead of overflowing.
        c.set(negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(n.value)) : n.value);
    }},
    {"SubStr", [](Call& c) { c.set(substring(c.str(0), c.num(1), c.num(2))); }},
    {"LeftStr", [](Call& c) { c.set(substring(c.str(0), 1, c.num(1))); }},
    {"RightStr", [](Call& c) {
        std::string s = c.str(0);
        // Keeps the count between 0 and the length: of "abcd", 2 gives "cd", 9 gives the whole
        // string and -1 an empty one.
        std::int64_t n = std::clamp<std::int64_t>(c.num(1), 0, static_cast<std::int64_t>(s.size()));
        c.set(s.substr(s.size() - static_cast<std::size_t>(n)));
    }},
    {"Upper+", [](Call& c) { c.set(upper(c.str(0))); }},
    {"Lower+", [](Call& c) { c.set(lower(c.str(0))); }},
    {"Trim", [](Call& c) {
        std::string s = c.str(0);
        // Only blanks are trimmed, not tabs. A string of nothing but blanks gives npos for both
        // and becomes the empty string.
        std::size_t a = s.find_first_not_of(' '), z = s.find_last_not_of(' ');
        c.set(a == std::string::npos ? std::string() : s.substr(a, z - a + 1));
    }},
    {"LTrim", [](Call& c) {
        std::string s = c.str(0);
        std::size_t a = s.find_first_not_of(' ');
        c.set(a == std::string::npos ? std::string() : s.substr(a));
    }},
    {"RTrim", [](Call& c) {
        std::string s = c.str(0);
        std::size_t z = s.find_last_not_of(' ');
        c.set(z == std::string::npos ? std::string() : s.substr(0, z + 1));
    }},
    {"Pos", [](Call& c) {
        // Bit 0 of the third argument asks to ignore case. The first argument is the text looked
        // for, the second the text searched.
        SearchOptions o = {(c.num(2) & 1) != 0, false, false};
        std::size_t at = find_in(c.str(1), c.str(0), 0, o, false);
        // An empty needle matches at offset 0, which would read as position 1, so it is turned
        // into 0 explicitly.
        c.set(at == std::string::npos || c.str(0).empty() ? 0 : static_cast<std::int32_t>(at) + 1);
    }},
    {"RPos", [](Call& c) {
        SearchOptions o = {(c.num(2) & 1) != 0, false, false};
        // Starting from npos finds the last match: "bc" in "abcabc" gives 5 here and 2 with Pos.
        std::size_t at = find_in(c.str(1), c.str(0), std::string::npos, o, true);
        c.set(at == std::string::npos || c.str(0).empty() ? 0 : static_cast<std::int32_t>(at) + 1);
    }},
    {"ChrSet", [](Call& c) {
        kc32::SetBytes set{};
        kc32::build_chr_set(c.str(0), set);
        // The set is raw bytes and may contain zeros, so the view is built with its size rather
        // than up to the first zero.
        c.set(std::string_view(reinterpret_cast<const char*>(set.data()), set.size()));
    }},
    {"CmpiStr", [](Call& c) {
        // Folding to capitals rather than small letters decides the order of characters between
        // the two ranges: "_" (95) sorts after "a" here, because "a" is compared as 65.
        std::string a = upper(c.str(0)), b = upper(c.str(1));
        c.set(a < b ? -1 : a > b ? 1 : 0);
    }},
    {"EquiStr", [](Call& c) { c.set(upper(c.str(0)) == upper(c.str(1))); }},
    {"isDigit+", [](Call& c) { c.set(c.num(0) >= '0' && c.num(0) <= '9'); }},
    {"isAlpha+", [](Call& c) { c.set((c.num(0) | 0x20) >= 'a' && (c.num(0) | 0x20) <= 'z'); }},
    {"isUpper+", [](Call& c) { c.set(c.num(0) >= 'A' && c.num(0) <= 'Z'); }},
    {"isLower+", [](Call& c) { c.set(c.num(0) >= 'a' && c.num(0) <= 'z'); }},
    {"isWhite+", [](Call& c) { c.set(c.num(0) == ' ' || c.num(0) == '\t'); }},
    // The character tests without an argument look at the character at the cursor.
    {"isDigit", [](Call& c) { const int ch = cursor_char(c); c.set(ch >= '0' && ch <= '9'); }},
    {"isAlpha", [](Call& c) { const int ch = cursor_char(c) | 0x20; c.set(ch >= 'a' && ch <= 'z'); }},
    {"isUpper", [](Call& c) { const int ch = cursor_char(c); c.set(ch >= 'A' && ch <= 'Z'); }},
    {"isLower", [](Call& c) { const int ch = cursor_char(c); c.set(ch >= 'a' && ch <= 'z'); }},
    {"isWhite", [](Call& c) { const int ch = cursor_char(c); c.set(ch == ' ' || ch == '\t'); }},
    {"Random", [](Call& c) {
        // The state depends on nothing but its previous value, so the same seed repeats the same
        // sequence.
        c.e.random_state = c.e.random_state * 1103515245u + 12345u;
        // Drops the lowest bit, which merely alternates in a generator of this kind, and leaves a
        // number from 0 to 0x7FFFFFFF.
        const std::uint32_t r = (c.e.random_state >> 1) & 0x7FFFFFFF;
        // Both bounds are included: 1 and 6 give r % 6 + 1. A second argument that is not greater
        // than the first counts as no upper bound. The arithmetic is 64-bit because the span can
        // exceed 32 bits when `low` is negative.
        const std::int64_t low = c.num(0), high = c.num(1) > c.num(0) ? c.num(1) : 0x7FFFFFFF;
        c.set(static_cast<std::int32_t>(low + static_cast<std::int64_t>(r % static_cast<std::uint64_t>(high - low + 1))));
    }},
    {"SetRandomSeed", [](Call& c) { c.e.random_state = static_cast<std::uint32_t>(c.num(0)); }},
    // The cursor.
    {"Left", [](Call& c) { bool ok = c.b().column > 1; if (ok) --c.b().column; c.set(ok); }},
    {"Right", [](Call& c) { ++c.b().column; c.set(1); }},
    {"Up", [](Call& c) { c.set(move_line(c.b(), -1)); }},
    {"Down", [](Call& c) { c.set(move_line(c.b(), 1)); }},
    {"BegLine", [](Call& c) { c.b().column = 1; c.set(1); }},
    {"EndLine", [](Call& c) { c.b().column = static_cast<int>(c.line().size()) + 1; c.set(1); }},
    {"BegFile", [](Call& c) { c.b().line = 1; c.b().column = 1; c.set(1); }},
    {"EndFile", [](Call& c) {
        c.b().line = static_cast<int>(c.b().lines.size());
        // The line has to be set first, since c.line() follows the cursor.
        c.b().column = static_cast<int>(c.line().size()) + 1;
        c.set(1);
    }},
    {"GotoLine+", [](Call& c) {
        // An impossible line is refused rather than clipped, which keeps c.line() valid; the
        // column is not touched.
        bool ok = c.num(0) >= 1 && c.num(0) <= static_cast<std::int32_t>(c.b().lines.size());
        if (ok) c.b().line = c.num(0);
        c.set(ok);
    }},
    {"GotoColumn+", [](Call& c) {
        // There is no upper limit, so the cursor may go past the end of the line. Code that
        // indexes the line by column has to allow for that.
        bool ok = c.num(0) >= 1;
        if (ok) c.b().column = c.num(0);
        c.set(ok);
    }},
    {"WordRight", [](Call& c) {
        Buffer& b = c.b();
        const std::string& t = c.line();
        // Passes the rest of the current word, then what separates it from the next: in "foo, bar"
        // from column 1 the first loop stops at offset 3, the second at 5, giving column 6.
        std::size_t i = static_cast<std::size_t>(b.column - 1);
        while (i < t.size() && is_word_char(t[i])) ++i;
        while (i < t.size() && !is_word_char(t[i])) ++i;
        // No further word on this line: the cursor goes to column 1 of the next line, whether or
        // not a word begins there. On the last line it stays put and the result is 0.
        if (i >= t.size()) {
            bool ok = move_line(b, 1);
            if (ok) b.column = 1;
            c.set(ok);
            return;
        }
        b.column = static_cast<int>(i) + 1;
        c.set(1);
    }},
    {"PushPosition", [](Call& c) { c.e.positions.push_back({c.b().line, c.b().column}); c.set(1); }},
    {"PopPosition", [](Call& c) {
        if (c.e.positions.empty()) return c.set(0);
        auto [l, col] = c.e.positions.back();
        c.e.positions.pop_back();
        // Lines may have been deleted since the position was pushed, so it is limited to the last
        // line. Only line and column are stored, and they apply to the buffer that is current now.
        c.b().line = std::min(l, static_cast<int>(c.b().lines.size()));
        c.b().column = col;
        c.set(1);
    }},
    {"KillPosition", [](Call& c) { if (!c.e.positions.empty()) c.e.positions.pop_back(); }},
    // Reading the text.
    {"CurrLine", [](Call& c) { c.set(c.b().line); }},
    {"CurrCol", [](Call& c) { c.set(c.b().column); }},
    {"CurrPos", [](Call& c) { c.set(c.b().column); }},
    {"CurrLineLen", [](Call& c) { c.set(static_cast<std::int32_t>(c.line().size())); }},
    {"NumLines", [](Call& c) { c.set(static_cast<std::int32_t>(c.b().lines.size())); }},
    {"CurrChar", [](Call& c) { c.set(cursor_char(c)); }},
    {"CurrChar+", [](Call& c) {
        const std::string& t = c.line();
        const std::int32_t col = c.num(0);
        c.set(col >= 1 && col <= static_cast<std::int32_t>(t.size()) ? static_cast<std::uint8_t>(t[static_cast<std::size_t>(col - 1)]) : -1);
    }},
    {"GetText", [](Call& c) { c.set(substring(c.line(), c.num(0), c.num(1))); }},
    {"CurrFilename", [](Call& c) { c.set(c.b().name); }},
    // Editing.
    {"InsertText", [](Call& c) { insert_at_cursor(c.b(), c.line(), c.str(0)); c.set(1); }},
    {"DelChar", [](Call& c) {
        std::string& t = c.line();
        const std::size_t at = static_cast<std::size_t>(c.b().column - 1);
        // At or past the end of the line nothing is deleted; the next line is not joined on.
        if (at >= t.size()) return c.set(0);
        t.erase(at, 1);
        c.b().modified = true;
        c.set(1);
    }},
    {"BackSpace", [](Call& c) {
        Buffer& b = c.b();
        if (b.column <= 1) return c.set(0);
        // Moving first makes column - 1 the offset of the character to delete: in "abc" from
        // column 3 the cursor goes to 2 and "b" is erased. Past the end of the line only the
        // cursor moves. In column 1 the command fails and joins no lines.
        --b.column;
        std::string& t = c.line();
        if (static_cast<std::size_t>(b.column - 1) < t.size()) t.erase(static_cast<std::size_t>(b.column - 1), 1);
        b.modified = true;
        c.set(1);
    }},
    {"DelToEol", [](Call& c) {
        std::string& t = c.line();
        if (static_cast<std::size_t>(c.b().column - 1) < t.size()) t.resize(static_cast<std::size_t>(c.b().column - 1));
        c.b().modified = true;
        c.set(1);
    }},
    {"DelLine", [](Call& c) {
        Buffer& b = c.b();
        // A buffer keeps at least one line, because c.line() indexes without checking; the only
        // line is therefore emptied instead of erased.
        if (b.lines.size() == 1) {
            b.lines[0].clear();
        } else {
            b.lines.erase(b.lines.begin() + (b.line - 1));
            // After the last line is deleted the cursor moves up to the new last one; otherwise it
            // is already on the line that followed.
            if (b.line > static_cast<int>(b.lines.size())) b.line = static_cast<int>(b.lines.size());
        }
        b.modified = true;
        c.set(1);
    }},
    {"InsertLine+", [](Call& c) {
        Buffer& b = c.b();
        // The new line takes the current line's number, so the cursor is on it without moving.
        // AddLine+ inserts after the current line and has to step down.
        b.lines.insert(b.lines.begin() + (b.line - 1), c.str(0));
        b.column = 1;
        b.modified = true;
        c.set(1);
    }},
    {"AddLine+", [](Call& c) {
        Buffer& b = c.b();
        b.lines.insert(b.lines.begin() + b.line, c.str(0));
        ++b.line;
        b.column = 1;
        b.modified = true;
        c.set(1);
    }},
    {"SplitLine", [](Call& c) {
        split_line(c.b());
        c.set(1);
    }},
    {"JoinLine", [](Call& c) {
        Buffer& b = c.b();
        if (b.line >= static_cast<int>(b.lines.size())) return c.set(0);
        // With lines counted from 1, index b.line is the next line. It is copied before it is
        // erased, and c.line() is taken only afterwards, as erasing invalidates references.
        // Nothing is put between the two parts, and the cursor stays.
        std::string next = b.lines[static_cast<std::size_t>(b.line)];
        b.lines.erase(b.lines.begin() + b.line);
        c.line() += next;
        b.modified = true;
        c.set(1);
    }},
    // Search and replace.
    {"lFind", [](Call& c) { c.set(search(c.b(), c.str(0), search_options(c.str(1)), true)); }},
    {"Find+", [](Call& c) { c.set(search(c.b(), c.str(0), search_options(c.str(1)), true)); }},
    {"lReplace", [](Call& c) {
        Buffer& b = c.b();
        const std::string needle = c.str(0), with = c.str(1);
        SearchOptions o = search_options(c.str(2));
        // The loop works through the text from top to bottom and moves the cursor past each
        // replacement, so it needs a forward search whatever the options say.
        o.backward = false;
        if (needle.empty()) return c.set(0);
        std::int32_t count = 0;
        bool skip = false;
        while (search(b, needle, o, skip)) {
            // "g" may set the start only for the first search. Kept on, it would go back to the
            // top each round and not end when the replacement contains the needle.
            o.global = false;
            std::string& t = c.line();
            t.replace(static_cast<std::size_t>(b.column - 1), needle.size(), with);
            // Stepping over the new text keeps it from being searched again: replacing "a" by "aa"
            // in "aba" gives "aabaa" and a count of 2. For the same reason the next search may
            // begin right at the cursor.
            b.column += static_cast<int>(with.size());
            b.modified = true;
            skip = false;
            ++count;
        }
        c.set(count);
    }},
    // Buffers.
    {"NextFile", [](Call& c) {
        // `current` counts from 0, while the ids macros see count from 1. Past the last buffer it
        // wraps to the first.
        c.e.current = (c.e.current + 1) % static_cast<int>(c.e.buffers.size());
        c.set(c.e.current + 1);
    }},
    {"PrevFile", [](Call& c) {
        const int n = static_cast<int>(c.e.buffers.size());
        // Adding n keeps the left side of % from going negative: with three buffers, 0 becomes 2,
        // which is id 3.
        c.e.current = (c.e.current + n - 1) % n;
        c.set(c.e.current + 1);
    }},
    {"NumFiles", [](Call& c) { c.set(static_cast<std::int32_t>(c.e.buffers.size())); }},
    {"GetBufferId", [](Call& c) { c.set(c.e.current + 1); }},
    {"GotoBufferId", [](Call& c) {
        // An id is just the place in the buffer list plus one, so QuitFile shifts the ids of the
        // buffers behind the one it drops.
        const std::int32_t id = c.num(0);
        if (id < 1 || id > static_cast<std::int32_t>(c.e.buffers.size())) return c.set(0);
        c.e.current = id - 1;
        c.set(id);
    }},
    {"UpdateDisplay", [](Call&) {}},
    // Menus have no screen here: the menu bar is remembered, and the previous one returned.
    {"SetMenuBar", [](Call& c) {
        const std::int32_t previous = c.e.menu_bar;
        c.e.menu_bar = c.num(0);
        c.set(previous);
    }},
    {"NoOp", [](Call&) {}},
    {"GotoPos", [](Call& c) {
        bool ok = c.num(0) >= 1;
        if (ok) c.b().column = c.num(0);
        c.set(ok);
    }},
    {"PosFirstNonWhite", [](Call& c) {
        const std::size_t at = c.line().find_first_not_of(" \t");
        c.set(at == std::string::npos ? 0 : static_cast<std::int32_t>(at) + 1);
    }},
    {"PosLastNonWhite", [](Call& c) {
        const std::size_t at = c.line().find_last_not_of(" \t");
        c.set(at == std::string::npos ? 0 : static_cast<std::int32_t>(at) + 1);
    }},
    // The word around the cursor: letters, digits and "_", or the characters given.
    {"GetWord", [](Call& c) {
        const std::string chars = c.str(0);
        auto in_word = [&](char ch) { return chars.empty() ? is_word_char(ch) : chars.find(ch) != std::string::npos; };
        const std::string& t = c.line();
        // `a` becomes the offset of the first character and `z` the one after the last. In "foo
        // bar" from column 6 both start at 5 and end at 4 and 7, giving "bar". The cursor has to
        // be on a word character, otherwise the result is empty.
        std::size_t a = static_cast<std::size_t>(c.b().column - 1), z = a;
        if (a >= t.size() || !in_word(t[a])) return c.set(std::string_view());
        while (a > 0 && in_word(t[a - 1])) --a;
        while (z < t.size() && in_word(t[z])) ++z;
        c.set(std::string_view(t).substr(a, z - a));
    }},
    // No command marks a block here, so none is ever marked.
    {"isBlockMarked", [](Call& c) { c.set(0); }},
    {"CReturn", [](Call& c) {
        Buffer& b = c.b();
        split_line(b);
        ++b.line;
        b.column = 1;
        c.set(1);
    }},
    // Leaving the editor ends the run as halt does.
    {"Exit", [](Call& c) { c.m.halt_requested = true; c.set(1); }},
    // The current buffer is dropped, unwritten; the next one becomes current.
    {"QuitFile", [](Call& c) {
        c.e.buffers.erase(c.e.buffers.begin() + c.e.current);
        // The other handlers count on a current buffer, so dropping the last one leaves an empty,
        // unnamed one in its place.
        if (c.e.buffers.empty()) c.e.buffers.push_back(make_buffer("", ""));
        // Erasing already moved the next buffer into this index; only when the dropped one was at
        // the end does the choice wrap to the first.
        if (c.e.current >= static_cast<int>(c.e.buffers.size())) c.e.current = 0;
        c.set(1);
    }},
    // A file already in a buffer is made current; another one is loaded (empty when it does
    // not exist) into a new buffer.
    {"EditFile+", [](Call& c) {
        const std::string name = c.str(0);
        // Names are compared as written, so two spellings of one path count as two files.
        for (std::size_t i = 0; i < c.e.buffers.size(); ++i)
            if (c.e.buffers[i].name == name) {
                c.e.current = static_cast<int>(i);
                return c.set(1);
            }
        std::vector<std::uint8_t> bytes;
        std::string error;
        // Whatever the reason for a failed read, the buffer starts empty and the error text is not
        // passed on.
        if (!kc32::read_whole_file(name, bytes, error)) bytes.clear();
        c.e.buffers.push_back(make_buffer(name, std::string(bytes.begin(), bytes.end())));
        c.e.current = static_cast<int>(c.e.buffers.size()) - 1;
        c.set(1);
    }},
    // The lines of a data section, inserted before the current line; the count of lines.
    {"InsertData", [](Call& c) {
        // Only the low 16 bits of the argument are used as the address.
        const std::uint32_t at = static_cast<std::uint32_t>(c.num(0)) & 0xFFFF;
        std::vector<std::string> lines;
        std::size_t used = 0;
        std::string problem;
        // Tested before the span is built, because image_size - at would wrap round for an address
        // beyond the image.
        if (at > c.m.image_size ||
            !kc32::unpack_text_lines(std::span<const std::uint8_t>(c.m.mem.data() + at, c.m.image_size - at), lines, used, problem))
            c.m.fail("no data section at " + std::to_string(at) + (problem.empty() ? "" : ": " + problem));
        Buffer& b = c.b();
        b.lines.insert(b.lines.begin() + (b.line - 1), lines.begin(), lines.end());
        b.line += static_cast<int>(lines.size());
        if (!lines.empty()) b.modified = true;
        c.set(static_cast<std::int32_t>(lines.size()));
    }},
    // Key definitions and command maps.
    {"Enable", [](Call& c) { c.set(enable_keydef(session(c), c.num(0), true)); }},
    {"Disable", [](Call& c) { c.set(enable_keydef(session(c), c.num(0), false)); }},
    {"ProcessInWindow", [](Call& c) { c.set(process_command_map(session(c), static_cast<std::uint32_t>(c.num(0)))); }},
    {"lProcess", [](Call& c) { c.set(process_command_map(session(c), static_cast<std::uint32_t>(c.num(0)))); }},
    {"EndProcess", [](Call& c) { end_process(session(c)); }},
};

// Both arrays are indexed by instruction number; a null handler means the command is not modelled.
// The record is stored alongside so that call_builtin knows the parameters and the result type.
struct Table {
    std::array<Handler, kBuiltinNumbers> handlers{};
    std::array<const kc32::BuiltinCommand*, kBuiltinNumbers> records{};
};

// Gives the first record of that name or null. The pointers are kept in the static table, so the
// catalogue has to stay in place for the whole run.
const kc32::BuiltinCommand* record_named(std::string_view name) {
    for (const kc32::BuiltinCommand& b : kc32::builtin_catalogue())
        if (b.name == name) return &b;
    return nullptr;
}

// Built on the first call and shared by all later ones.
const Table& handler_table() {
    static const Table table = [] {
        Table t;
        for (const Entry& e : kEntries) {
            const kc32::BuiltinCommand* r = record_named(e.name);
            // Entries without a record, or with a number outside the table, are left out, and the
            // command then counts as not modelled. If two entries had the same number, the later
            // would win.
            if (!r || r->opcode < 0 || r->opcode >= kBuiltinNumbers) continue;
            t.handlers[static_cast<std::size_t>(r->opcode)] = e.run;
            t.records[static_cast<std::size_t>(r->opcode)] = r;
        }
        // Replace(find, with, options) works as lReplace.
        const kc32::BuiltinCommand* rep = record_named("Replace+");
        const kc32::BuiltinCommand* lrep = record_named("lReplace");
        if (rep && lrep) {
            t.handlers[static_cast<std::size_t>(rep->opcode)] = t.handlers[static_cast<std::size_t>(lrep->opcode)];
            // Replace+ shares the handler but keeps its own record, so its arguments and result
            // are treated by its own catalogue entry.
            t.records[static_cast<std::size_t>(rep->opcode)] = rep;
        }
        return t;
    }();
    return table;
}

// The item-list steps and the output commands take their operands themselves.
bool format_step(Machine& m, Editor& e, int number) {
    // True means the number was one of these steps and is done. Fill and radix are set by separate
    // steps beforehand and wait in the editor for the item that uses them.
    switch (number) {
        case kSetFill: e.fill = m.acc & 0xFF; return true;
        case kSetRadix: e.radix = m.acc; return true;
        case kFormatString: {
            // The width comes in the accumulator, the item itself from the stack; the padded text
            // goes back as a scratch string.
            const std::int32_t width = m.acc;
            std::string text(m.string_at(static_cast<std::uint32_t>(m.pop())));
            m.acc = static_cast<std::int32_t>(m.scratch_string(pad(text, width, e.fill)));
            // A fill character holds for one item only; the next starts with blanks again.
            e.fill = ' ';
            return true;
        }
        case kFormatInteger: {
            const std::int32_t width = m.acc;
            const std::int32_t value = m.pop();
            // The value 5 with radix 2, fill "0" and width 8 comes out as "00000101". Afterwards
            // both settings return to blank and decimal.
            std::string text = kc32::number_to_text(value, e.radix);
            m.acc = static_cast<std::int32_t>(m.scratch_string(pad(text, width, e.fill)));
            e.fill = ' ';
            e.radix = 10;
            return true;
        }
        default: return false;
    }
}

// The machine's hook for built-in commands; attach_editor supplies the Editor as `context`. False
// tells the machine that the command is not modelled, and in that case nothing has been popped.
bool call_builtin(Machine& m, int number, void* context) {
    Editor& e = *static_cast<Editor*>(context);
    if (format_step(m, e, number)) return true;
    if (number < 0 || number >= kBuiltinNumbers) return false;
    const Table& t = handler_table();
    Handler h = t.handlers[static_cast<std::size_t>(number)];
    if (!h) return false;
    const kc32::BuiltinCommand* r = t.records[static_cast<std::size_t>(number)];
    Call c{m, e, r};
    const int n = kc32::param_count(r->params);
    // Runs from the last parameter to the first, because the last one pushed is on top of the
    // stack. Parameters count from 1 in the record and from 0 in args.
    for (int i = n; i >= 1; --i) {
        // Bit 0x8000 plays no part in where the argument is found, so it is masked off before the
        // comparisons.
        const int mode = r->params[i].mode & ~0x8000;
        if (mode & 0x4000) {
            c.args[static_cast<std::size_t>(i - 1)] = m.pop();
        } else if (mode == 1) {
            // This argument was not pushed; popping for it would shift all the earlier ones by
            // one.
            c.args[static_cast<std::size_t>(i - 1)] = m.acc;
        } else if (mode == 12 || mode == 13 || mode == 16) {
            m.pop();  // the maximum length
            // These modes take two stack entries, the length on top and the address below it. The
            // handler sees only the address.
            c.args[static_cast<std::size_t>(i - 1)] = m.pop();
        } else {
            c.args[static_cast<std::size_t>(i - 1)] = m.pop();
        }
    }
    // The temporary was pushed before the arguments and so can be popped only after them. Missing
    // it would leave the stack one entry too high.
    if (r->result == kc32::kTypeString && r->opcode < kStringResultInAcc) {
        c.temp = static_cast<std::uint32_t>(m.pop());
        c.has_temp = true;
    }
    h(c);
    if (r->result == kc32::kTypeNone) m.acc = 0;
    // Brings a truth value to exactly 0 or 1, whatever non-zero number the handler left.
    if (r->result == kc32::kTypeBool) m.acc = m.acc != 0;
    return true;
}

// The configuration instructions on the editor's settings: integer settings are 16 bits,
// read with their sign; a truth-valued one toggles between 0 and 1.
void setting(Machine& m, int op, int index, void* context) {
    Editor& e = *static_cast<Editor*>(context);
    if (op == kc32::QUERYSTR || op == kc32::SETSTR) {
        const auto slots = kc32::string_slots();
        // For string settings the index is the position in string_slots(), unlike the integer
        // settings below, which are looked up by their own index field.
        if (index >= static_cast<int>(slots.size())) m.fail("no string setting " + std::to_string(index));
        const kc32::StringSlot& slot = slots[static_cast<std::size_t>(index)];
        if (op == kc32::SETSTR) kc32::put_string_slot(e.settings, slot, m.string_at(static_cast<std::uint32_t>(m.acc)));
        else m.acc = static_cast<std::int32_t>(m.scratch_string(kc32::string_slot_text(e.settings, slot)));
        return;
    }
    const kc32::IntSlot* slot = nullptr;
    for (const kc32::IntSlot& s : kc32::int_slots())
        if (s.index == index) slot = &s;
    if (!slot) m.fail("no integer setting " + std::to_string(index));
    if (op == kc32::SETINT) {
        // Stores the low 16 bits and leaves the accumulator as it was.
        kc32::put_area_u16(e.settings, slot->offset, m.acc & 0xFFFF);
        return;
    }
    // The cast through int16_t restores the sign: 0xFFFF reads as -1, and a stored 40000 comes
    // back as -25536.
    std::int32_t value = static_cast<std::int16_t>(kc32::area_u16(e.settings, slot->offset));
    if (op == kc32::TOGGLE) {
        // Zero becomes 1 and every other value 0; the new value is what ends up in the
        // accumulator.
        value = value == 0;
        kc32::put_area_u16(e.settings, slot->offset, value);
    }
    m.acc = value;
}

}  // namespace

// Cuts the text into lines without their line ends and remembers in crlf and final_newline what
// buffer_text needs to put them back.
Buffer make_buffer(const std::string& name, const std::string& text) {
    Buffer b;
    b.name = name;
    std::size_t at = 0;
    // A single "\r\n" anywhere decides for the whole buffer, so a text with mixed line ends is
    // written back with "\r\n" throughout.
    b.crlf = text.find("\r\n") != std::string::npos;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The text ends without a newline: what is left is the last line, and the missing newline
        // is noted.
        if (end == std::string::npos) {
            b.lines.push_back(text.substr(at));
            b.final_newline = false;
            break;
        }
        // A carriage return is dropped only directly before the newline. Testing end > at first
        // keeps an empty line from looking at the character before it. In "ab\r\ncd" end is 3 and
        // cut 2, giving "ab", and the next line starts at 4.
        std::size_t cut = end > at && text[end - 1] == '\r' ? end - 1 : end;
        b.lines.push_back(text.substr(at, cut - at));
        at = end + 1;
    }
    // Happens only for empty text. The buffer still gets one empty line, as the handlers need a
    // current line, and no final newline, so it is written back as nothing.
    if (b.lines.empty()) {
        b.lines.emplace_back();
        b.final_newline = !text.empty();
    }
    return b;
}

std::string buffer_text(const Buffer& b) {
    std::string out;
    const char* end = b.crlf ? "\r\n" : "\n";
    for (std::size_t i = 0; i < b.lines.size(); ++i) {
        out += b.lines[i];
        // Line ends go between lines; the last line gets one only if the text had it.
        if (i + 1 < b.lines.size() || b.final_newline) out += end;
    }
    if (b.lines.size() == 1 && b.lines[0].empty() && !b.final_newline) out.clear();
    return out;
}

// Connects the machine to the editor and makes sure there is a current buffer. The machine keeps
// only the editor's address, so the editor has to live as long as the machine runs commands.
void attach_editor(Machine& m, Editor& editor) {
    if (editor.buffers.empty()) editor.buffers.push_back(make_buffer("", ""));
    m.builtin = call_builtin;
    m.setting = setting;
    m.builtin_context = &editor;
}

// Lists the names in catalogue order. Comparing the record's address leaves out a record that
// merely shares its number with the one the table uses.
std::vector<std::string> modelled_builtins() {
    std::vector<std::string> names;
    const Table& t = handler_table();
    for (const kc32::BuiltinCommand& b : kc32::builtin_catalogue())
        if (b.opcode >= 0 && b.opcode < kBuiltinNumbers && t.handlers[static_cast<std::size_t>(b.opcode)] &&
            t.records[static_cast<std::size_t>(b.opcode)] == &b)
            names.emplace_back(b.name);
    return names;
}

}  // namespace kcrun
