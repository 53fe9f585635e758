#include "frontend/lexer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "diagnostics/report.h"
#include "frontend/byte_scan.h"
#include "frontend/keywords.h"
#include "frontend/numbers.h"
#include "frontend/source.h"
#include "platform/paths.h"

namespace kc32 {

namespace {

// A handler builds the token of its class from the current character. It returns true when
// it has only skipped text (a comment), so that next_token goes round again.
using Handler = bool (*)(Compilation& c, Token& t, SourceState& s);

bool is_line_end(int ch) { return ch == '\r' || ch == '\n'; }

constexpr std::array<bool, 257> make_word_chars() {
    std::array<bool, 257> t{};
    for (std::size_t ch = 0; ch < t.size(); ++ch) t[ch] = kCharClass[ch] == kClassLetter || kCharClass[ch] == kClassDigit;
    return t;
}
constexpr std::array<bool, 257> kWordChar = make_word_chars();
static_assert(!kWordChar[0], "the byte behind the read data stops a scan over a word");

bool is_word_char(int ch) { return kWordChar[static_cast<std::size_t>(ch)]; }

// Makes the token the character ch with the code of its class.
inline void set_single(Token& t, int ch) {
    t.text.assign(1, static_cast<char>(ch));
    t.length = 1;
    t.value = 0;
    t.code = kClassToken[kCharClass[static_cast<std::size_t>(ch)]];
}

// The character as the token text; the code from the class table; the character consumed.
[[gnu::always_inline]] inline bool single(Compilation& c, Token& t, SourceState& s) {
    set_single(t, *s.cur);
    next_char(c);
    return false;
}

// After a single character: the second character `second` makes the token `code`. The
// second character is consumed, but the token keeps the text of the first one, length 1.
void pair(Compilation& c, Token& t, SourceState& s, int second, int code) {
    if (current_char(s) != second) return;
    t.code = code;
    next_char(c);
}

// The two-character form of a class: "==", ">=", "..". (For "<" see less.)
struct PairForm {
    int second = -1;  // -1, which is no character: the class has none
    int code = 0;
};

constexpr std::array<PairForm, kCharClassCount> make_pair_forms() {
    std::array<PairForm, kCharClassCount> t{};
    t[kClassEqual] = {'=', tok::EqualEqual};
    t[kClassGreater] = {'=', tok::GreaterEqual};
    t[kClassDot] = {'.', tok::DotDot};
    return t;
}
constexpr std::array<PairForm, kCharClassCount> kPairForm = make_pair_forms();

// "=" "==", ">" ">=", "." "..".
bool paired(Compilation& c, Token& t, SourceState& s) {
    const PairForm form = kPairForm[kCharClass[*s.cur]];
    single(c, t, s);
    pair(c, t, s, form.second, form.code);
    return false;
}

// "<" opens a key token as the first token of a line; elsewhere "<", "<=" or "<>".
bool less(Compilation& c, Token& t, SourceState& s) {
    bool key = s.first_of_line;
    single(c, t, s);
    if (key) {
        t.code = tok::Key;
        return false;
    }
    pair(c, t, s, '=', tok::LessEqual);
    if (t.code == tok::Less) pair(c, t, s, '>', tok::NotEqual);
    return false;
}

// Consumes the ordinary bytes ahead in the read buffer up to (not including) `hit`, as
// next_char would one by one: the last of them becomes current.
void skip_buffered_to(SourceState& s, const unsigned char* hit) {
    if (hit - 1 > s.cur) s.cur = hit - 1;
}

// The bytes after the current character that the buffer holds.
const unsigned char* buffered_begin(const SourceState& s) { return s.cur + 1; }
const unsigned char* buffered_end(const SourceState& s) { return s.end; }

// What skip_buffered_block has done.
enum class BlockScan { Untouched, AtLineEnd, Closed };

// The part of a block comment that lies in the read buffer, its opening "*" current, taken
// with the line ends in it and no step through next_char. Closed: the closing "/" is
// current. AtLineEnd: the comment goes on beyond what can be taken here (the end of the
// buffer or a CR), and the last LF passed over is current, not yet counted. Untouched: no
// LF came before that point, and the state is as it was. The close (or the CR) is found
// first; the LFs before it are then counted, and only the last one or two are looked for.
BlockScan skip_buffered_block(SourceState& s) {
    const unsigned char* end = s.end;
    const unsigned char* body = s.cur + 1;  // the first byte after the opening "*"
    const unsigned char* stop = body;       // the closing "/", a CR, or the end of the buffer
    bool closed = false;
    for (const unsigned char* p = body;;) {
        const unsigned char* hit = find_first_of2(p, end, '/', '\r');
        if (hit == end || *hit == '\r') {
            stop = hit;
            break;
        }
        if (hit > body && hit[-1] == '*') {  // (the "*" of the opening is no part of a close)
            stop = hit;
            closed = true;
            break;
        }
        p = hit + 1;
    }
    const int lines = static_cast<int>(count_byte(body, stop, '\n'));
    if (closed) {
        if (lines != 0) {
            start_line_at(s, find_last(body, stop, '\n') + 1);
            s.line += lines;
            s.first_of_line = true;
        }
        s.cur = stop;
        return BlockScan::Closed;
    }
    if (lines == 0) return BlockScan::Untouched;
    const unsigned char* last_lf = find_last(body, stop, '\n');
    if (lines > 1) {
        start_line_at(s, find_last(body, last_lf, '\n') + 1);
        s.first_of_line = true;
    }
    s.line += lines - 1;
    s.cur = last_lf;
    return BlockScan::AtLineEnd;
}

// A block comment: up to the first "*/"; comments do not nest. What the read buffer holds
// is passed over at once; the rest a line at a time.
void skip_block_comment(Compilation& c, Token& t, SourceState& s) {
    const int open_line = s.line;
    const int open_column = current_column(s);  // of the "*"
    const BlockScan scan = skip_buffered_block(s);
    if (scan == BlockScan::Closed) {
        next_char(c);
        return;
    }
    if (scan == BlockScan::Untouched) next_char(c);
    for (;;) {
        int ch = current_char(s);
        if (ch == '*') {
            next_char(c);
            if (current_char(s) == '/') {
                next_char(c);
                return;
            }
        } else if (ch == '\n' && s.end - s.cur > 1) {
            // A line end inside the buffer, taken as skip_line_end takes it.
            start_line_at(s, ++s.cur);
            ++s.line;
            s.first_of_line = true;
        } else if (is_line_end(ch)) {
            skip_line_end(c);
        } else if (ch == kEndOfFileChar) {
            report_eof_in(c, SourcePos{current_column(s), s.line, s.file_index}, "comment", open_line, open_column);
            t.code = tok::EndOfFile;
            return;
        } else {
            // On to the next "/" or line end within the buffer: a "/" right after a "*" of the
            // comment closes it. (A "*" must be part of the comment: the current character,
            // just passed here, is none.)
            const unsigned char* begin = buffered_begin(s);
            const unsigned char* end = buffered_end(s);
            const unsigned char* hit = find_first_of3(begin, end, '/', '\n', '\r');
            const bool closes = hit != end && *hit == '/' && hit > begin && hit[-1] == '*';
            skip_buffered_to(s, hit);
            if (hit == end && *s.cur == '*') continue;  // the next block may begin with the "/"
            next_char(c);
            if (closes) {
                next_char(c);
                return;
            }
        }
    }
}

// The rest of a line comment, its second "/" current: up to the line end or the end of the
// file, which stays current.
void finish_line_comment(Compilation& c, SourceState& s) {
    while (!is_line_end(current_char(s)) && current_char(s) != kEndOfFileChar) {
        skip_buffered_to(s, find_first_of2(buffered_begin(s), buffered_end(s), '\n', '\r'));
        next_char(c);
    }
}

// The first byte from `p` on that is not a space: the zero behind the data stops the run at
// the end of the buffer.
inline const unsigned char* skip_spaces(const unsigned char* p) {
    while (*p == ' ') ++p;
    return p;
}

// Line comments in a row, within the read buffer: the comment whose second "/" is current,
// its LF line end, the indentation of the next line, and so on while the next line begins
// with a comment again. True when the state is then at the first character after the run
// (or the last space before it), as skip_blanks leaves it; false when a comment does not end
// in the buffer or ends in a CR: the state is then at the second "/" of that comment.
bool skip_comment_lines(SourceState& s) {
    const unsigned char* end = s.end;
    const unsigned char* second = s.cur;  // the second "/" of the comment being passed over
    const unsigned char* line_start = nullptr;
    int line = s.line;
    for (;;) {
        const unsigned char* hit = find_first_of2(second + 1, end, '\n', '\r');
        if (hit == end || *hit == '\r' || hit + 1 == end) {
            if (line_start != nullptr) {
                start_line_at(s, line_start);
                s.line = line;
                s.first_of_line = true;
            }
            s.cur = second;
            return false;
        }
        line_start = hit + 1;
        ++line;
        const unsigned char* first = skip_spaces(line_start);
        if (first[0] == '/' && first[1] == '/') {  // (the "/" is before `end`)
            second = first + 1;
            continue;
        }
        start_line_at(s, line_start);
        s.cur = first > line_start ? first - 1 : first;
        s.line = line;
        s.first_of_line = true;
        return true;
    }
}

bool slash(Compilation& c, Token& t, SourceState& s) {
    single(c, t, s);
    if (current_char(s) == '*') {
        skip_block_comment(c, t, s);
        return t.code != tok::EndOfFile;
    }
    if (current_char(s) == '/') {
        if (!skip_comment_lines(s)) finish_line_comment(c, s);
        return true;  // next_token passes over the line end with the blanks after it
    }
    return false;
}

bool invalid(Compilation& c, Token& t, SourceState& s) {
    int ch = *s.cur;
    t.text.assign(1, static_cast<char>(ch));
    t.length = 1;
    t.value = 0;
    t.code = tok::Invalid;
    if (c.lex.reporting && !c.lex.skipping) report_invalid_character(c, ch);
    next_char(c);
    return false;
}

// scan_word's general path: the word is taken character by character, the buffer being
// refilled as needed.
[[gnu::noinline]] void scan_word_stepwise(Compilation& c, Token& t, SourceState& s, std::size_t max) {
    t.length = 0;
    t.text.clear();
    std::size_t n = 0;
    while (is_word_char(current_char(s))) {
        if (n < max) {
            t.text.push_back(static_cast<char>(*s.cur));
            ++n;
        }
        // The rest of the word within the buffer, taken at once: the last character becomes
        // current, as next_char would leave it.
        const unsigned char* begin = s.cur + 1;
        const unsigned char* q = begin;
        while (q < s.end && is_word_char(*q)) ++q;
        if (q > begin) {
            std::size_t run = static_cast<std::size_t>(q - begin);
            std::size_t keep = n < max ? std::min(run, max - n) : 0;
            t.text.append(reinterpret_cast<const char*>(begin), keep);
            n += keep;
            s.cur = q - 1;
        }
        next_char(c);
    }
    t.length = static_cast<int>(n);
}

// The end of the word that begins at `p` (a word character) when the word and the character
// after it lie in the buffer; nullptr when the word reaches the end of the buffer.
inline const unsigned char* buffered_word_end(const SourceState& s, const unsigned char* p) {
    const unsigned char* q = p + 1;
    while (kWordChar[*q]) ++q;  // the zero behind the data ends the run at `end`
    return q == s.end ? nullptr : q;
}

// Usually the whole word and the character after it are in the buffer, the current
// character being its first: the word, cut to `max` (1 to kMaxTokenText), then becomes the
// token text in one piece and the character after it current. Returns false, having changed
// nothing, when that is not so.
inline bool take_buffered_word(Token& t, SourceState& s, std::size_t max) {
    const unsigned char* p = s.cur;
    const unsigned char* q = buffered_word_end(s, p);
    if (q == nullptr) return false;
    const std::size_t n = std::min(static_cast<std::size_t>(q - p), max);
    s.cur = q;
    t.text.assign_word(p, n);
    t.length = static_cast<int>(n);
    return true;
}

// scan_word with its limit as a count, 1 to kMaxTokenText.
inline void scan_word_into(Compilation& c, Token& t, SourceState& s, std::size_t max) {
    t.value = 0;
    t.code = tok::Identifier;
    // (A caller may start on a character that is no part of a word: the text is then empty.)
    if (!is_word_char(current_char(s)) || !take_buffered_word(t, s, max)) scan_word_stepwise(c, t, s, max);
}

bool identifier(Compilation& c, Token& t, SourceState& s) {
    scan_word_into(c, t, s, kIdentifierLimit);
    t.code = classify_word(c);
    return false;
}

// A short run of decimal digits, the commonest number: its value. False for every other
// form, which goes through number_value.
inline bool short_decimal(std::string_view text, std::int32_t& value) {
    if (text.size() > 9) return false;
    std::int32_t v = 0;
    for (const char ch : text) {
        const unsigned digit = static_cast<unsigned char>(ch) - static_cast<unsigned>('0');
        if (digit > 9) return false;
        v = v * 10 + static_cast<std::int32_t>(digit);
    }
    value = v;
    return true;
}

inline void set_number(Token& t, std::int32_t value) {
    t.value = value;
    t.code = tok::Number;
    t.length = 0;
}

bool number(Compilation& c, Token& t, SourceState& s) {
    scan_word_into(c, t, s, kNumberLimit);
    std::int32_t value = 0;
    set_number(t, short_decimal(t.text, value) ? value : number_value(c, t.text));
    return false;
}

// The token position: where `p`, its first character, is.
inline void mark_token_start(Compilation& c, Token& t, const SourceState& s, const unsigned char* p) {
    // File and line lie side by side in both records: one 8-byte copy takes them.
    static_assert(offsetof(SourceState, line) == offsetof(SourceState, file_index) + sizeof(int));
    static_assert(offsetof(Token, line) == offsetof(Token, file) + sizeof(int));
    std::memcpy(&t.file, &s.file_index, 2 * sizeof(int));
    t.column = column_at(s, p);
    t.debug_entry = c.files.debug_current;
}

// A string whose opening quote is at `open`, taken in one piece when its closing quote lies in
// the buffer: the token is marked at the opening quote and gets the text, and the closing quote
// is passed, as the character-by-character scan below would leave it. False, with nothing
// changed, when the string does not close within the buffer.
inline bool take_buffered_string(Compilation& c, Token& t, SourceState& s, const unsigned char* open) {
    const unsigned char quote = *open;
    const unsigned char* begin = open + 1;
    const unsigned char* close = find_first_of3(begin, s.end, quote, '\r', '\n');
    const std::size_t n = static_cast<std::size_t>(close - begin);
    if (close == s.end || *close != quote || n > kMaxTokenText) return false;
    mark_token_start(c, t, s, open);
    t.text.assign(reinterpret_cast<const char*>(begin), n);
    t.length = static_cast<int>(n);
    t.value = 0;
    t.code = tok::StringLit;
    s.cur = close;
    next_char(c);
    return true;
}

// A string between double or single quotes; the other quote is an ordinary character.
bool string(Compilation& c, Token& t, SourceState& s) {
    const int quote = *s.cur;
    const bool skipping = c.lex.skipping;
    // Usually the whole string and its closing quote are in the buffer.
    if (take_buffered_string(c, t, s, s.cur)) return false;
    t.text.clear();
    next_char(c);
    for (;;) {
        int ch = current_char(s);
        if (ch == quote) {
            next_char(c);
            break;
        }
        if (is_line_end(ch) || ch == kEndOfFileChar) {
            if (!skipping) report_msg_here(c, Msg::StringNotTerminated);
            break;  // while skipping, a line end ends the string silently
        }
        if (t.text.size() < kMaxTokenText) {
            t.text.push_back(static_cast<char>(ch));
        } else if (!skipping) {
            report_msg_here(c, Msg::StringNotTerminated);
            break;
        }
        next_char(c);
    }
    t.length = static_cast<int>(t.text.size());
    t.value = 0;
    t.code = tok::StringLit;
    return false;
}

// The end of the main source: the text stays; every further call returns 89 again.
bool end_of_file(Compilation&, Token& t, SourceState&) {
    t.code = tok::EndOfFile;
    return false;
}

constexpr std::array<Handler, kCharClassCount> kHandlers = {
    single,      // 0 &
    paired,      // 1 = ==
    invalid,     // 2
    single,      // 3 ^
    single,      // 4 ,
    number,      // 5 digits
    single,      // 6 #
    single,      // 7 $
    paired,      // 8 . ..
    paired,      // 9 > >=
    identifier,  // 10 letters and _
    single,      // 11 :
    single,      // 12 [
    single,      // 13 (
    less,        // 14 < <= <> and the key token
    single,      // 15 -
    single,      // 16 +
    string,      // 17 quotes
    single,      // 18 ]
    single,      // 19 )
    single,      // 20 ;
    nullptr,     // 21 blanks: passed over by skip_blanks before the dispatch
    single,      // 22 ~
    single,      // 23 |
    single,      // 24 *
    slash,       // 25 / and comments
    end_of_file, // 26
    nullptr,     // 27 CR LF: passed over by skip_blanks before the dispatch
};

// The classes that skip_blanks passes over.
constexpr std::array<bool, kCharClassCount> make_blank_classes() {
    std::array<bool, kCharClassCount> t{};
    t[kClassSpace] = true;
    t[kClassLineEnd] = true;
    return t;
}
constexpr std::array<bool, kCharClassCount> kBlankClass = make_blank_classes();

// The bytes of those classes, looked up in one step.
constexpr std::array<bool, 256> make_blank_bytes() {
    std::array<bool, 256> t{};
    for (std::size_t ch = 0; ch < t.size(); ++ch) t[ch] = kBlankClass[kCharClass[ch]];
    return t;
}
constexpr std::array<bool, 256> kBlankByte = make_blank_bytes();

// Passes over the blanks and line ends before a token. Within the read buffer the position,
// line and line start are kept in locals, and a line end is taken as skip_line_end takes it;
// at the end of the buffer one step goes through next_char or skip_line_end, which refill the
// buffer or end the file.
void skip_blanks(Compilation& c, SourceState& s) {
    for (;;) {
        const unsigned char* end = s.end;
        const unsigned char* p = s.cur;
        std::uintptr_t origin = s.line_origin;
        int line = s.line;
        bool first = s.first_of_line;
        if (p != end) {
            for (;;) {
                const int ch = *p;
                if (kCharClass[static_cast<std::size_t>(ch)] == kClassSpace) {
                    if (end - p <= 1) break;
                    ++p;
                } else if (ch == '\n') {
                    if (end - p <= 1) break;
                    ++p;
                } else if (ch == '\r') {
                    if (end - p <= 2) break;  // the byte after the CR and the one after that
                    p += p[1] == '\n' ? 2 : 1;
                } else {
                    break;
                }
                if (ch != ' ' && is_line_end(ch)) {
                    ++line;
                    origin = reinterpret_cast<std::uintptr_t>(p) - 1;
                    first = true;
                }
            }
        }
        s.cur = p;
        s.line_origin = origin;
        s.line = line;
        s.first_of_line = first;
        const std::uint8_t cls = kCharClass[static_cast<std::size_t>(current_char(s))];
        if (cls == kClassSpace) {
            next_char(c);
        } else if (cls == kClassLineEnd) {
            skip_line_end(c);
        } else {
            return;
        }
    }
}

bool is_reserved_word(std::string_view text) {
    for (const ReservedWord& r : kReservedWords)
        if (equal_no_case(r.word, text)) return true;
    return false;
}

// next_token for every case: replay, any gap, any token.
[[gnu::noinline]] int next_token_general(Compilation& c) {
    LexerState& lx = c.lex;
    Token& t = lx.current;
    if (lx.replay_count != 0) [[unlikely]] {
        if (lx.replay_count == 2) {
            t.code = tok::Number;
            t.value = 1;
            t.length = 0;
            t.text.assign(1, '1');
            lx.replay_count = 1;
        } else {
            t = lx.saved;
            lx.replay_count = 0;
        }
    } else {
        SourceState& s = c.files.source;
        int debug_entry;
        for (;;) {
            const std::uint8_t first = kCharClass[static_cast<std::size_t>(current_char(s))];
            if (first == kClassSpace || first == kClassLineEnd) {
                // The commonest gap, one space within the buffer, is passed over here.
                if (*s.cur == ' ' && s.end - s.cur > 1 && !kBlankByte[s.cur[1]]) {
                    ++s.cur;
                } else {
                    skip_blanks(c, s);
                }
            }
            t.file = s.file_index;
            t.line = s.line;
            t.column = current_column(s);
            debug_entry = c.files.debug_current;  // stored at the end: no handler reads it
            const std::uint8_t cls = kCharClass[static_cast<std::size_t>(current_char(s))];
            if (cls == kClassLetter) {  // the commonest token, taken without the indirect call
                identifier(c, t, s);
                break;
            }
            if (kHandlers[cls] == single) {  // the next commonest, likewise
                single(c, t, s);
                break;
            }
            if (!kHandlers[cls](c, t, s)) break;
        }
        t.debug_entry = debug_entry;
    }
    c.files.source.first_of_line = false;
    lx.read_at = lx.replay_count != 0 ? &kDetourPosition : &c.files.source.cur;
    return t.code;
}

// The classes of single-character tokens and of those with a two-character form.
constexpr std::array<bool, kCharClassCount> make_short_classes() {
    std::array<bool, kCharClassCount> t{};
    for (std::size_t cls = 0; cls < t.size(); ++cls) t[cls] = kHandlers[cls] == single || kHandlers[cls] == paired;
    return t;
}
constexpr std::array<bool, kCharClassCount> kShortClass = make_short_classes();

// What next_token's common path does with a byte, and for a short token its code and the
// second character of its two-character form (-1 for none).
enum FastKind : std::uint8_t {
    kFastOther,  // left to next_token_general (also a word that begins with "_", which may be a
                 // named constant, and the zero behind the data)
    kFastWord,   // a letter: a word
    kFastDigit,  // a number
    kFastShort,  // a one-character token, or the first of a two-character one
};
struct FastBytes {
    std::array<std::uint8_t, 256> kind{};
    std::array<bool, 256> word{};  // kWordChar, here too: one base address serves the common path
    std::array<std::uint8_t, 256> code{};
    std::array<std::int16_t, 256> second{};
};

constexpr FastBytes make_fast_bytes() {
    FastBytes t{};
    for (std::size_t ch = 0; ch < 256; ++ch) {
        const std::uint8_t cls = kCharClass[ch];
        t.kind[ch] = kFastOther;
        t.second[ch] = -1;
        t.word[ch] = kWordChar[ch];
        if (cls == kClassLetter && ch != '_') t.kind[ch] = kFastWord;
        if (cls == kClassDigit) t.kind[ch] = kFastDigit;
        if (kShortClass[cls]) {
            t.kind[ch] = kFastShort;
            t.code[ch] = static_cast<std::uint8_t>(kClassToken[cls]);
            t.second[ch] = static_cast<std::int16_t>(kPairForm[cls].second);
        }
    }
    return t;
}
constexpr FastBytes kFastBytes = make_fast_bytes();

// buffered_word_end with the common path's table.
inline const unsigned char* fast_word_end(const SourceState& s, const unsigned char* p) {
    const unsigned char* q = p + 1;
    while (kFastBytes.word[*q]) ++q;  // the zero behind the data ends the run at `end`
    return q == s.end ? nullptr : q;
}
static_assert(kFastBytes.kind[0] == kFastOther, "the stop byte behind the data ends the common path");

// The second character of a pair, consumed: reading on may refill the buffer or end an
// included file, after which the flag is cleared as next_token_general clears it.
[[gnu::noinline]] int finish_pair(Compilation& c, int code) {
    c.lex.current.code = code;
    next_char(c);
    c.files.source.first_of_line = false;
    return code;
}

// A number token other than a short decimal one, its text just taken.
[[gnu::noinline]] int finish_number(Compilation& c) {
    Token& t = c.lex.current;
    set_number(t, number_value(c, t.text));
    c.files.source.first_of_line = false;
    return tok::Number;
}

// A comment that begins at the current position (its "/" and the "/" or "*" after it in the
// buffer): passed over as next_token_general passes over it, the position of the "/" marked
// as the general path marks it; then next_token goes on with what follows. At the end of the
// file in a block comment the end-of-file token is current, as the general path leaves it.
[[gnu::noinline]] int next_token_after_comment(Compilation& c) {
    Token& t = c.lex.current;
    SourceState& s = c.files.source;
    mark_token_start(c, t, s, s.cur);
    if (slash(c, t, s)) return next_token(c);
    s.first_of_line = false;
    return t.code;
}

// An LF current with the byte after it in the buffer: the line end is taken as skip_blanks
// takes it, with the indentation after it; then next_token goes on with what follows.
[[gnu::noinline]] int next_token_after_line_end(Compilation& c) {
    SourceState& s = c.files.source;
    const unsigned char* lf = s.cur;
    start_line_at(s, lf + 1);
    ++s.line;
    s.first_of_line = true;
    const unsigned char* q = skip_spaces(lf + 1);
    s.cur = q == s.end ? q - 1 : q;  // (spaces up to the end of the buffer: the last one stays current)
    return next_token(c);
}

// An LF current whose indentation after it reaches the end of the last block of the file.
// When that file is an included one, it ends here and the including file goes on where it
// waited, as skip_blanks would make it go on, its next token taken on the common path; the
// end of the main source goes to the general path.
[[gnu::noinline]] int next_token_at_data_end(Compilation& c) {
    const Files& f = c.files;
    const SourceState& s = f.source;
    // An including file waits in the slot below the current one.
    const bool included = f.top > 1 && !f.table[static_cast<std::size_t>(f.top - 1)].source.buffer.empty();
    if (s.buffer.empty() || !included) return next_token_general(c);
    end_of_source(c);
    return next_token(c);
}

// "<" current: the key token or the operator, taken by its handler as the general path takes
// it.
[[gnu::noinline]] int next_token_less(Compilation& c) {
    Token& t = c.lex.current;
    SourceState& s = c.files.source;
    mark_token_start(c, t, s, s.cur);
    less(c, t, s);
    c.files.source.first_of_line = false;
    return t.code;
}

// A string at `p`: taken at once when its closing quote and the character after it lie in the
// buffer, as the string scanner would take it; else left to the general path.
[[gnu::noinline]] int next_token_string(Compilation& c, const unsigned char* p) {
    SourceState& s = c.files.source;
    s.cur = p;
    if (!take_buffered_string(c, c.lex.current, s, p)) return next_token_general(c);
    c.files.source.first_of_line = false;  // (passing the quote may have ended an included file)
    return tok::StringLit;
}

// A word that quick_word_code leaves to classify_word.
[[gnu::noinline]] int classify_current_word(Compilation& c) { return c.lex.current.code = classify_word(c); }

}  // namespace

// The commonest cases are taken here without a call: a line end with the indentation after
// it, and spaces, or no gap before the token; and a word or number that lies wholly in the
// read buffer, or a one- or two-character token whose first character is not its last byte.
// The position is a local pointer until the token is taken; everything else goes to
// next_token_general, which starts from the stored state.
int next_token(Compilation& c) {
    SourceState& s = c.files.source;
    Token& t = c.lex.current;
    const unsigned char* p = *c.lex.read_at;  // s.cur, or the detour's zero byte
    if (*p == '\n') {  // a line end as skip_blanks takes it (at the end of the main source *p is 0)
        const unsigned char* q = skip_spaces(p + 1);
        if (q == s.end) return s.end_of_data ? next_token_at_data_end(c) : next_token_general(c);
        start_line_at(s, p + 1);
        ++s.line;
        s.first_of_line = true;
        s.cur = p = q;
    } else if (*p == ' ') {
        p = skip_spaces(p + 1);  // (when that reaches `end`, the stop byte goes to the general path)
    }
    const unsigned ch = *p;
    const std::uint8_t kind = kFastBytes.kind[ch];
    if (kind == kFastWord) {
        const unsigned char* q = fast_word_end(s, p);
        if (q == nullptr) {
            s.cur = p;
            return next_token_general(c);
        }
        s.cur = q;
        mark_token_start(c, t, s, p);
        std::size_t n = static_cast<std::size_t>(q - p);
        t.value = 0;
        s.first_of_line = false;
        int code;
        static_assert(kSourceSlack >= 16, "sixteen bytes from any byte of the data can be loaded");
        if (n <= kMaxReservedLength) {
            // The sixteen bytes from the word's start are copied and classified as two words,
            // with no look at the length (what follows the word is masked off).
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            std::memcpy(&head, p, sizeof head);
            std::memcpy(&tail, p + 8, sizeof tail);
            t.text.assign_short_word(head, tail, n);
            code = plain_word_code(head, tail, n);
        } else {
            n = std::min(n, static_cast<std::size_t>(kIdentifierLimit));
            t.text.assign_word(p, n);
            code = quick_word_code(t.text);
        }
        t.length = static_cast<int>(n);
        if (code == 0) return classify_current_word(c);
        t.code = code;
        return code;
    }
    if (kind == kFastDigit) {
        const unsigned char* q = fast_word_end(s, p);
        if (q == nullptr) {
            s.cur = p;
            return next_token_general(c);
        }
        const std::size_t n = std::min(static_cast<std::size_t>(q - p), static_cast<std::size_t>(kNumberLimit));
        s.cur = q;
        mark_token_start(c, t, s, p);
        if (n <= 16) {
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            std::memcpy(&head, p, sizeof head);
            std::memcpy(&tail, p + 8, sizeof tail);
            t.text.assign_short_word(head, tail, n);
        } else {
            t.text.assign_word(p, n);
        }
        std::int32_t value = 0;
        if (!short_decimal(t.text, value)) return finish_number(c);
        set_number(t, value);
        s.first_of_line = false;
        return tok::Number;
    }
    if (kind == kFastShort && p + 1 != s.end) {
        s.cur = p + 1;
        mark_token_start(c, t, s, p);
        s.first_of_line = false;
        t.text.assign(1, static_cast<char>(ch));
        t.length = 1;
        t.value = 0;
        const int code = kFastBytes.code[ch];
        t.code = code;
        if (p[1] != kFastBytes.second[ch]) return code;
        return finish_pair(c, kPairForm[kCharClass[ch]].code);
    }
    // Spaces passed over are passed over (up to the end of the buffer they are left to the
    // general path); the detour's byte is no position of the source.
    if (ch == '/' && (p[1] == '/' || p[1] == '*') && p + 1 != s.end) {
        s.cur = p;
        return next_token_after_comment(c);
    }
    if (ch == '"' || ch == '\'') return next_token_string(c, p);
    if (ch == '<') {
        s.cur = p;
        return next_token_less(c);
    }
    if (ch == '\n' && p + 1 != s.end) {  // a blank line, or spaces before the line end
        s.cur = p;
        return next_token_after_line_end(c);
    }
    if (p != kDetourPosition && p != s.end) s.cur = p;
    return next_token_general(c);
}

bool take_include_word(Compilation& c) {
    // The seven letters and the character after them are compared as one 8-byte word.
    static constexpr char kWord[8] = "include";
    static constexpr unsigned char kMask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    constexpr int kLength = 7;
    SourceState& s = c.files.source;
    const unsigned char* p = s.cur;
    if (*p != 'i' || s.end - p <= kLength) return false;
    std::uint64_t bytes = 0;
    std::uint64_t word = 0;
    std::uint64_t mask = 0;
    std::memcpy(&bytes, p, sizeof bytes);
    std::memcpy(&word, kWord, sizeof word);
    std::memcpy(&mask, kMask, sizeof mask);
    if ((bytes & mask) != word || kWordChar[p[kLength]]) return false;
    Token& t = c.lex.current;
    t.value = 0;
    t.code = tok::Identifier;
    t.text.assign_word(p, kLength);
    t.length = kLength;
    s.cur = p + kLength;
    return true;
}

int next_operand_token(Compilation& c) {
    SourceState& s = c.files.source;
    // One space, then the opening quote: the token starts at the quote.
    if (c.lex.replay_count != 0 || *s.cur != ' ' || s.end - s.cur <= 1) return next_token(c);
    const unsigned char quote = s.cur[1];
    if (quote != '"' && quote != '\'') return next_token(c);
    if (!take_buffered_string(c, c.lex.current, s, s.cur + 1)) return next_token(c);
    c.files.source.first_of_line = false;
    return tok::StringLit;
}

void scan_word(Compilation& c, int limit) {
    Token& t = c.lex.current;
    if (limit <= 0) {  // the word is read and dropped
        t.value = 0;
        t.code = tok::Identifier;
        scan_word_stepwise(c, t, c.files.source, 0);
        return;
    }
    scan_word_into(c, t, c.files.source, std::min(static_cast<std::size_t>(limit), kMaxTokenText));
}

std::int32_t number_value(Compilation& c, std::string_view text) {
    ConvertedNumber r = convert_number(0, text);
    if (static_cast<std::size_t>(r.used) < text.size() && !c.lex.skipping) report_msg_here(c, Msg::InvalidNumber);
    return r.value;
}

void read_key_name(Compilation& c) {
    Token& t = c.lex.current;
    SourceState& s = c.files.source;
    const bool equals_key = t.code == tok::LessEqual;
    t.text.clear();
    if (equals_key) t.text.push_back('=');
    for (;;) {
        int ch = current_char(s);
        if (ch == '>' && !t.text.empty()) break;
        if (t.text.size() >= kMaxTokenText || is_line_end(ch) || ch == kEndOfFileChar) {
            if (!c.lex.skipping) report_msg_here(c, Msg::KeyNotClosed);
            break;
        }
        t.text.push_back(static_cast<char>(ch));
        next_char(c);
    }
    t.code = tok::Key;
    t.length = static_cast<int>(t.text.size());
    t.value = 0;
    if (current_char(s) == '>') next_char(c);
}

void read_rest_of_line(Compilation& c) {
    Token& t = c.lex.current;
    SourceState& s = c.files.source;
    // The separator after "$" is skipped; a line end or the end of the file is no separator
    // and stays, so that the line is counted and the end of the file is not read past.
    if (!is_line_end(current_char(s)) && current_char(s) != kEndOfFileChar) next_char(c);
    t.text.clear();
    for (;;) {
        const int ch = current_char(s);
        if (is_line_end(ch) || ch == kEndOfFileChar || t.text.size() >= kMaxTokenText) break;
        t.text.push_back(static_cast<char>(ch));
        next_char(c);
    }
    t.length = static_cast<int>(t.text.size());
}

void read_line_into(Compilation& c, std::size_t size, std::string& out) {
    SourceState& s = c.files.source;
    out.clear();
    for (;;) {
        const int ch = current_char(s);
        if (out.size() + 1 >= size || is_line_end(ch) || ch == kEndOfFileChar) break;
        out.push_back(static_cast<char>(ch));
        next_char(c);
    }
    if (is_line_end(current_char(s))) skip_line_end(c);
}

void skip_line_end(Compilation& c) {
    SourceState& s = c.files.source;
    const int file = s.file_index;
    if (current_char(s) == '\r') next_char(c);
    // When an included file ended here, the including file goes on exactly where it was: a
    // line feed it has current is its own line end, not the second half of the included
    // file's last one.
    if (s.file_index != file) return;
    if (current_char(s) == '\n') next_char(c);
    if (s.file_index != file) return;
    ++s.line;
    start_line_at(s, s.cur);
    s.first_of_line = true;
}

void start_replay(Compilation& c, int code, std::string_view text) {
    LexerState& lx = c.lex;
    lx.saved = lx.current;
    lx.current.code = code;
    lx.current.text.assign(text);
    lx.current.length = static_cast<int>(text.size());
    lx.current.value = 0;
    lx.replay_count = 2;
    lx.read_at = &kDetourPosition;
}

void report_missing_token(Compilation& c, int code) {
    const char quoted[] = {'\'', token_char(code), '\''};
    report_msg_here(c, Msg::Expected, {std::string_view(quoted, sizeof quoted)});
}

void report_expected(Compilation& c, std::string_view text) { report_msg_here(c, Msg::Expected, {text}); }

void expect_named(Compilation& c, std::string_view text, int code) {
    if (c.lex.current.code == code) {
        next_token(c);
        return;
    }
    report_msg_here(c, Msg::Expected, {text});
}

namespace {

// The report of expect_identifier, apart from its common path.
[[gnu::noinline]] void identifier_missing(Compilation& c, std::string_view description) {
    std::string text(description);
    text += " identifier";
    expect_named(c, text, tok::Identifier);
}

}  // namespace

void report_missing_keyword(Compilation& c) {
    Token& t = c.lex.current;
    // At the end of the file the token still holds the previous token's text: the real
    // problem is the missing keyword, which only the end of the file can explain.
    if (t.code == tok::EndOfFile) {
        report_unexpected_eof(c);
        return;
    }
    if (is_reserved_word(t.text)) {
        std::string text = t.text;  // the report may not refer into the token
        report_msg_here(c, Msg::KeywordExpected, {text});
    } else {
        report_msg_here(c, Msg::UnknownKeywordInternal);
    }
}

void expect_identifier(Compilation& c, std::string_view description) {
    if (c.lex.current.code == tok::Identifier) {
        next_token(c);
        return;
    }
    identifier_missing(c, description);
}

}  // namespace kc32
