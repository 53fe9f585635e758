// The table-driven lexer: every character belongs to one of 28 classes, and each class has a
// handler that builds the token. Also the token positions, replay, and the expect operations
// with which the parsers check for a required token.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/token_text.h"
#include "frontend/tokens.h"

namespace kc32 {

struct Compilation;

inline constexpr int kIdentifierLimit = 64;          // significant characters of a name
inline constexpr int kNumberLimit = 33;              // characters of a number token

// The current token: its code, text, value and where it began.
struct Token {
    int code = 0;                 // TokenCode
    int debug_entry = 0;          // entry of the debugger source table
    TokenText text;               // up to 1024 characters
    int length = 0;               // 0 for numbers
    std::int32_t value = 0;       // numeric value of a number token
    int file = 0;                 // file index (OpenedNames)
    int line = 0;                 // 1-based
    int column = 0;               // 1-based
};

// A zero byte, which next_token's common path leaves to the general one.
inline constexpr unsigned char kDetourByte[1] = {0};
inline constexpr const unsigned char* kDetourPosition = kDetourByte;

struct LexerState {
    Token current;                // CurrentToken
    Token saved;                  // SavedToken
    int replay_count = 0;         // 2, 1, 0: see start_replay
    // Where next_token finds the read position: the source's (SourceState::cur), or, while a
    // replay is pending and before the first token, kDetourPosition, so that the common path
    // needs no test of its own for them.
    const unsigned char* const* read_at = &kDetourPosition;
    bool reporting = true;        // off while an #if expression is read
    bool skipping = false;        // on while inactive text is skipped
    // The first-of-line flag belongs to the file being read: SourceState::first_of_line.
};

// Character classes: the handler of a character is chosen by its class.
enum CharClass : std::uint8_t {
    kClassAmpersand = 0,
    kClassEqual = 1,
    kClassInvalid = 2,
    kClassCaret = 3,
    kClassComma = 4,
    kClassDigit = 5,
    kClassHash = 6,
    kClassDollar = 7,
    kClassDot = 8,
    kClassGreater = 9,
    kClassLetter = 10,
    kClassColon = 11,
    kClassLBracket = 12,
    kClassLParen = 13,
    kClassLess = 14,
    kClassMinus = 15,
    kClassPlus = 16,
    kClassQuote = 17,
    kClassRBracket = 18,
    kClassRParen = 19,
    kClassSemicolon = 20,
    kClassSpace = 21,
    kClassTilde = 22,
    kClassBar = 23,
    kClassStar = 24,
    kClassSlash = 25,
    kClassEndOfFile = 26,
    kClassLineEnd = 27,
};
inline constexpr int kCharClassCount = 28;

// The class of each byte value and of the end-of-file value 256.
constexpr std::array<std::uint8_t, 257> make_char_classes() {
    std::array<std::uint8_t, 257> t{};
    for (auto& x : t) x = kClassInvalid;
    for (int ch = '0'; ch <= '9'; ++ch) t[ch] = kClassDigit;
    for (int ch = 'A'; ch <= 'Z'; ++ch) t[ch] = kClassLetter;
    for (int ch = 'a'; ch <= 'z'; ++ch) t[ch] = kClassLetter;
    t['_'] = kClassLetter;
    t['&'] = kClassAmpersand;
    t['='] = kClassEqual;
    t['^'] = kClassCaret;
    t[','] = kClassComma;
    t['#'] = kClassHash;
    t['$'] = kClassDollar;
    t['.'] = kClassDot;
    t['>'] = kClassGreater;
    t[':'] = kClassColon;
    t['['] = kClassLBracket;
    t['('] = kClassLParen;
    t['<'] = kClassLess;
    t['-'] = kClassMinus;
    t['+'] = kClassPlus;
    t['"'] = kClassQuote;
    t['\''] = kClassQuote;
    t[']'] = kClassRBracket;
    t[')'] = kClassRParen;
    t[';'] = kClassSemicolon;
    t[' '] = kClassSpace;
    t['\t'] = kClassSpace;
    t[12] = kClassSpace;
    t[26] = kClassSpace;
    t['~'] = kClassTilde;
    t['|'] = kClassBar;
    t['*'] = kClassStar;
    t['/'] = kClassSlash;
    t[256] = kClassEndOfFile;
    t['\r'] = kClassLineEnd;
    t['\n'] = kClassLineEnd;
    return t;
}
inline constexpr std::array<std::uint8_t, 257> kCharClass = make_char_classes();

// The token of each class (the one-character form where a class has two).
inline constexpr std::array<int, kCharClassCount> kClassToken = {
    tok::Ampersand, tok::Equal,     tok::Invalid,   tok::Caret,     tok::Comma,      tok::Number,
    tok::Hash,      tok::Dollar,    tok::Dot,       tok::Greater,   tok::Identifier, tok::Colon,
    tok::LBracket,  tok::LParen,    tok::Less,      tok::Minus,     tok::Plus,       tok::StringLit,
    tok::RBracket,  tok::RParen,    tok::Semicolon, tok::Invalid,   tok::Tilde,      tok::Bar,
    tok::Star,      tok::Slash,     tok::EndOfFile, tok::Invalid,
};

// The first character of the class whose token is `code`, as expect_token quotes it;
// 0 when no class delivers the code.
constexpr char token_char(int code) {
    for (int cls = 0; cls < kCharClassCount; ++cls) {
        if (kClassToken[static_cast<std::size_t>(cls)] != code || cls == kClassSpace || cls == kClassLineEnd ||
            cls == kClassInvalid || cls == kClassEndOfFile)
            continue;
        for (int ch = 0; ch < 256; ++ch)
            if (kCharClass[static_cast<std::size_t>(ch)] == cls) return static_cast<char>(ch);
    }
    return 0;
}

// Reads the next token into c.lex.current and returns its code.
int next_token(Compilation& c);

// Collects up to `limit` letters, digits and "_" into the token text (further ones are read
// and dropped); the token becomes an identifier (1) with value 0.
void scan_word(Compilation& c, int limit);

// When the word ahead, the current character being its first, is "include" in lower case,
// wholly in the read buffer with the character after it: takes it as scan_word would and
// returns true. Otherwise changes nothing.
bool take_include_word(Compilation& c);

// next_token for the operand of a directive, usually one space and a string, as after
// "#include": such a string wholly in the read buffer is taken at once; anything else goes
// through next_token.
int next_operand_token(Compilation& c);

// convert_number with radix detection and no limit; error 205 "invalid number" when not all
// of the text was used, unless inactive text is being skipped.
std::int32_t number_value(Compilation& c, std::string_view text);

// Reads the rest of a key token after "<" (or "<=" for the "=" key): the name up to ">",
// which becomes the text of a key token (92); error 331 at a line end or 1024 characters.
void read_key_name(Compilation& c);

// Skips the current character unless it is a line end or the end of the file, then takes
// the rest of the line (at most 1024 characters, the line end not consumed) as the token
// text; the token code stays.
void read_rest_of_line(Compilation& c);

// Copies up to size - 1 characters up to the line end or end of file into `out`, then
// consumes the line end if one is current.
void read_line_into(Compilation& c, std::size_t size, std::string& out);

// Consumes one line end (CR, LF or CR LF) and counts the line, unless an included file ended
// while doing so (the including file's current character is then left to it).
void skip_line_end(Compilation& c);

// Replay: keeps the current token as SavedToken and makes `code` (with `text`) current; the
// next next_token delivers the number 1 (length 0), the one after it the kept token.
void start_replay(Compilation& c, int code, std::string_view text);

// Expect operations: each consumes the required token, or reports error 336 (fatal). The
// common case, the token being there, is inline (frontend/expect.h, which compilation.h
// includes); the reports are out of line.
inline void expect_token(Compilation& c, int code);  // "'(' expected" for 3, and so on
inline void expect_lparen(Compilation& c);
inline void expect_rparen(Compilation& c);
inline void expect_lbracket(Compilation& c);
inline void expect_rbracket(Compilation& c);
inline void expect_comma(Compilation& c);
inline void expect_equal(Compilation& c);
void expect_named(Compilation& c, std::string_view text, int code);      // "<text> expected"
void expect_identifier(Compilation& c, std::string_view description);   // "<d> identifier expected"
void report_expected(Compilation& c, std::string_view text);            // "<text> expected"
// "'<current token text>' keyword expected" when the current token's text is a reserved
// word, else internal error 347 "Unknown keyword".
inline void expect_keyword(Compilation& c, int code);

// The reports of expect_token and expect_keyword when the current token is not `code`.
void report_missing_token(Compilation& c, int code);
void report_missing_keyword(Compilation& c);

}  // namespace kc32
