/*
 * Runs the lexer over short sources written to a temporary directory and compares tokens,
 * positions and console text with expected values. The fixture's compilation sends its output to
 * one captured string; a test opens a source, pulls tokens one at a time and then flushes the
 * console before reading that string. Tests that need untouched lexer state build their own
 * compilation on the same output settings. Fatal diagnostics arrive as a FatalStop exception, so
 * the message is checked after the throw. The last part turns whole token streams into text and
 * compares the same fragment at different distances from the end of a read block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/run.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "symbols/symbols.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

// One token as the tests describe it: code, text (numbers: the value), line and column.
struct Tok {
    int code;
    std::string text;
    // Line and column count from 1 and give the first character of the token, even for a token of
    // several characters.
    int line;
    int column;
    bool operator==(const Tok&) const = default;
};

// GoogleTest finds this operator through the namespace of Tok and uses it to print both sides of a
// failed comparison; without it a mismatch would show as raw bytes.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << "{" << t.code << ", \"" << t.text << "\", " << t.line << ", " << t.column << "}";
}

// Members are initialized in declaration order, so `io` has to stand before `c`, which is built
// from it. Destruction runs the other way round: the compilation goes before the directory that
// holds its sources.
struct Lexer : ::testing::Test {
    TempDir dir;
    std::string out;
    Io io;
    Compilation c{io};

    // With `quiet` set, the console texts expected below consist of diagnostics alone.
    Lexer() {
        io.capture = &out;
        c.options.quiet = true;
    }

    void open(std::string_view source, std::string_view name = "t.s") { open_source(c, dir.write(name, source)); }

    // Static and given its compilation, so that tests with one of their own can use it too. A
    // number is described by its value instead of its spelling: 16, 0x10 and 10h all compare as
    // "16", and 0FFFFFFFFh as "-1". A test that wants the spelling reads the current token's text
    // directly.
    static Tok take(Compilation& k) {
        next_token(k);
        const Token& t = k.lex.current;
        std::string text = t.code == tok::Number ? std::to_string(t.value) : t.text;
        return {t.code, text, t.line, t.column};
    }
    Tok take() { return take(c); }

    // Every token of `source` up to and including the end of file, in a fresh compilation.
    std::vector<Tok> all(std::string_view source) {
        // A fresh compilation for each source, so that line numbers and lexer state start anew and
        // no case depends on the one before it.
        Compilation k{io};
        k.options.quiet = true;
        open_source(k, dir.write("all.s", source));
        std::vector<Tok> v;
        // The bound turns a lexer that never reaches the end of the file into a failed comparison
        // instead of a test that hangs.
        for (int guard = 0; guard < 10000; ++guard) {
            v.push_back(take(k));
            if (v.back().code == tok::EndOfFile) break;
        }
        // Brings this compilation's diagnostics into `out`, where the caller can check them after
        // `k` is gone.
        flush_console(k);
        return v;
    }

    // Flushing comes first, because text still held back by the compilation would be missing from
    // `out`. The string is not cleared here, so a second call also returns what the first one did,
    // unless the test clears it in between.
    std::string console() {
        flush_console(c);
        return out;
    }
};

// Two rules explain the odd-looking texts in the table. An operator of two characters keeps only
// its first as text: "<=" in "a<=b" is code 15 with "<" at column 2, and "b" follows at column 4.
// The end of the file (89) has no text of its own and shows what was left there before, hence the
// "b" at column 5.
TEST_F(Lexer, TokenSequencesAndPositions) {
    struct Case {
        const char* source;
        std::vector<Tok> tokens;
    } cases[] = {
        {"a<=b", {{1, "a", 1, 1}, {15, "<", 1, 2}, {1, "b", 1, 4}, {89, "b", 1, 5}}},
        {"x==y", {{1, "x", 1, 1}, {18, "=", 1, 2}, {1, "y", 1, 4}, {89, "y", 1, 5}}},
        {"1..5", {{94, "1", 1, 1}, {99, ".", 1, 2}, {94, "5", 1, 4}, {89, "5", 1, 5}}},
        {"a.b", {{1, "a", 1, 1}, {98, ".", 1, 2}, {1, "b", 1, 3}, {89, "b", 1, 4}}},
        {"a <> b > c >= d < e", {{1, "a", 1, 1}, {17, "<", 1, 3}, {1, "b", 1, 6}, {13, ">", 1, 8},
                                  {1, "c", 1, 10}, {14, ">", 1, 12}, {1, "d", 1, 15}, {16, "<", 1, 17},
                                  {1, "e", 1, 19}, {89, "e", 1, 20}}},
        // A second "/*" inside a comment is text; the first "*/" ends the comment.
        {"a /* x /* y */ b */", {{1, "a", 1, 1}, {1, "b", 1, 16}, {8, "*", 1, 18}, {7, "/", 1, 19},
                                  {89, "/", 1, 20}}},
        {"a // rest\nb", {{1, "a", 1, 1}, {1, "b", 2, 1}, {89, "b", 2, 2}}},
        {"/* a\n * b /\n */ x\n/*\n*/y /* z */w", {{1, "x", 3, 5}, {1, "y", 5, 3}, {1, "w", 5, 12}, {89, "w", 5, 13}}},
        {"a/b", {{1, "a", 1, 1}, {7, "/", 1, 2}, {1, "b", 1, 3}, {89, "b", 1, 4}}},
        // Line comments in a row, indented or not, an empty one, one after a token; the end of
        // the file after a comment keeps the comment's "/" as its text.
        {"// a\n  // b\n//\n    c // d\n\t// e\n// f\r\n  e\n", {{1, "c", 4, 5}, {1, "e", 7, 3}, {89, "e", 8, 1}}},
        {"x\n// a\n  // b", {{1, "x", 1, 1}, {89, "/", 3, 7}}},
        {"/* a */\n// b\n  /c", {{7, "/", 3, 3}, {1, "c", 3, 4}, {89, "c", 3, 5}}},
        // CR, LF and CR LF are one line end each; LF CR is two.
        {"a\rb\nc\r\nd\n\re", {{1, "a", 1, 1}, {1, "b", 2, 1}, {1, "c", 3, 1}, {1, "d", 4, 1},
                               {1, "e", 6, 1}, {89, "e", 6, 2}}},
        // A tab is one column; form feed and byte 26 are blanks.
        {"\tx\f\x1Ay", {{1, "x", 1, 2}, {1, "y", 1, 5}, {89, "y", 1, 6}}},
        {"& ^ , # $ : [ ( - + ] ) ; ~ | *",
         {{19, "&", 1, 1}, {20, "^", 1, 3}, {26, ",", 1, 5}, {102, "#", 1, 7}, {100, "$", 1, 9},
          {90, ":", 1, 11}, {2, "[", 1, 13}, {3, "(", 1, 15}, {9, "-", 1, 17}, {10, "+", 1, 19},
          {96, "]", 1, 21}, {95, ")", 1, 23}, {91, ";", 1, 25}, {4, "~", 1, 27}, {21, "|", 1, 29},
          {8, "*", 1, 31}, {89, "*", 1, 32}}},
        // Strings: either quote, the other one inside as an ordinary character.
        {"'say \"hi\"' \"it's\"", {{93, "say \"hi\"", 1, 1}, {93, "it's", 1, 12}, {89, "it's", 1, 18}}},
        {"\"\"", {{93, "", 1, 1}, {89, "", 1, 3}}},
        // Reserved words in any case; identifiers keep their spelling.
        {"Integer INTEGER integer Foo", {{77, "Integer", 1, 1}, {77, "INTEGER", 1, 9}, {77, "integer", 1, 17},
                                          {1, "Foo", 1, 25}, {89, "Foo", 1, 28}}},
        // Named constants between underscores: any case, extra underscores inside.
        {"_COLUMN_ _column_ _COL_UMN_", {{94, "8", 1, 1}, {94, "8", 1, 10}, {94, "8", 1, 19}, {89, "_COL_UMN_", 1, 28}}},
        // Numbers: radix detection.
        {"16 0x10 10h 010H 10000b 0FFFFFFFFh", {{94, "16", 1, 1}, {94, "16", 1, 4}, {94, "16", 1, 9},
                                                 {94, "16", 1, 13}, {94, "16", 1, 18}, {94, "-1", 1, 25},
                                                 {89, "0FFFFFFFFh", 1, 35}}},
        // "<" opens a key token only as the first token of a line.
        {"<Alt X>", {{92, "<", 1, 1}, {1, "Alt", 1, 2}, {1, "X", 1, 6}, {13, ">", 1, 7}, {89, ">", 1, 8}}},
        {"a\n  <b", {{1, "a", 1, 1}, {92, "<", 2, 3}, {1, "b", 2, 4}, {89, "b", 2, 5}}},
        {"/* c */ <b", {{92, "<", 1, 9}, {1, "b", 1, 10}, {89, "b", 1, 11}}},
    };
    for (const Case& tc : cases) EXPECT_EQ(all(tc.source), tc.tokens) << tc.source;
    // Each run of all() flushed its console into `out`, so this one check covers every case of the
    // table.
    EXPECT_EQ(out, "");
}

TEST_F(Lexer, KeyTokenAtLineStartAndReadKeyName) {
    open("<Alt X> Foo\n<>> Bar\n<<>\n");
    EXPECT_EQ(take(), (Tok{92, "<", 1, 1}));
    // read_key_name goes on from the "<" just taken and replaces the current token: the code stays
    // 92, while the text becomes the characters up to the closing ">". That ">" is consumed as
    // well, so Foo at column 9 is the next token.
    read_key_name(c);
    EXPECT_EQ(c.lex.current.code, 92);
    EXPECT_EQ(c.lex.current.text, "Alt X");
    EXPECT_EQ(c.lex.current.length, 5);
    EXPECT_EQ(take(), (Tok{1, "Foo", 1, 9}));
    // A ">" right after "<" belongs to the name: the ">" key.
    EXPECT_EQ(take(), (Tok{92, "<", 2, 1}));
    read_key_name(c);
    EXPECT_EQ(c.lex.current.text, ">");
    EXPECT_EQ(take(), (Tok{1, "Bar", 2, 5}));
    EXPECT_EQ(take(), (Tok{92, "<", 3, 1}));
    read_key_name(c);
    EXPECT_EQ(c.lex.current.text, "<");
    EXPECT_EQ(take().code, 89);
}

TEST_F(Lexer, EqualsKeyAfterLessEqual) {
    open("x <=> y");
    take();
    // Away from the start of a line "<=" is taken as one operator, so the "=" is already consumed
    // when a key name turns out to be wanted. read_key_name must still deliver it as the name,
    // turn code 15 into 92 and consume the ">" at column 5, which leaves y at column 7.
    EXPECT_EQ(take(), (Tok{15, "<", 1, 3}));
    read_key_name(c);
    EXPECT_EQ(c.lex.current.code, 92);
    EXPECT_EQ(c.lex.current.text, "=");
    EXPECT_EQ(take(), (Tok{1, "y", 1, 7}));
}

TEST_F(Lexer, KeyNotClosed) {
    open("<Alt X\nFoo");
    take();
    // A key name may not run past its line. The error is placed at the opening "<", not at the
    // line end where the search gave up.
    EXPECT_THROW(read_key_name(c), FatalStop);
    EXPECT_EQ(console(), "Error   2331  (1,1)      Key not closed\n");
}

TEST_F(Lexer, KeyNotClosedIsSilentWhileSkipping) {
    open("<Alt X\nFoo");
    take();
    c.lex.skipping = true;
    read_key_name(c);
    EXPECT_EQ(c.lex.current.text, "Alt X");
    EXPECT_EQ(take(), (Tok{1, "Foo", 2, 1}));
    EXPECT_EQ(console(), "");
}

TEST_F(Lexer, IdentifiersAreCutTo64Characters) {
    std::string seventy(70, 'q');
    // The two names differ only after character 64, so once cut they are the same identifier.
    std::string other = std::string(64, 'q') + "zzzzzz";
    open(seventy + " " + other);
    Tok a = take();
    Tok b = take();
    EXPECT_EQ(a.text, std::string(64, 'q'));
    EXPECT_EQ(c.lex.current.length, 64);
    EXPECT_EQ(a.text, b.text);
    // The characters beyond the limit are dropped from the text but still consumed and counted: 70
    // letters and a blank put the second name at column 72.
    EXPECT_EQ(b.column, 72);
}

TEST_F(Lexer, NumbersRunTogetherWithLettersAreOneTokenAndInvalid) {
    open("12z 3rd 7");
    // The value comes from the digits before the first letter, while the token's text keeps the
    // whole "12z" and its length is 0. The error is not fatal: scanning continues after the
    // letters, so "3rd" is one token at column 5 and 7 follows at column 9.
    EXPECT_EQ(take(), (Tok{94, "12", 1, 1}));
    EXPECT_EQ(c.lex.current.length, 0);
    EXPECT_EQ(c.lex.current.text, "12z");
    EXPECT_EQ(take(), (Tok{94, "3", 1, 5}));
    EXPECT_EQ(take(), (Tok{94, "7", 1, 9}));
    EXPECT_EQ(console(),
              "Error   2205  (1,1)      invalid number\n"
              "Error   2205  (1,5)      invalid number\n");
    EXPECT_EQ(c.diag.error_count, 2);
}

TEST_F(Lexer, InvalidNumberIsSilentWhileSkipping) {
    open("12z");
    c.lex.skipping = true;
    EXPECT_EQ(take(), (Tok{94, "12", 1, 1}));
    EXPECT_EQ(console(), "");
}

TEST_F(Lexer, UnknownNamedConstantIsError203AndZero) {
    open("_NOSUCH_ x");
    // An unknown name still yields a number token, with value 0, so that parsing can go on after
    // the diagnostic.
    EXPECT_EQ(take(), (Tok{94, "0", 1, 1}));
    EXPECT_EQ(console(), "Error   2203  (1,1)      Unknown keyword '_NOSUCH_'\n");
    c.lex.reporting = false;
    // The first diagnostic is still in the captured string and has to go before the silent case
    // can be compared with an empty text.
    out.clear();
    open_source(c, dir.write("u.s", "_NOSUCH_"));
    EXPECT_EQ(take().code, 94);
    EXPECT_EQ(console(), "");
}

TEST_F(Lexer, InvalidCharacter) {
    open("a @");
    take();
    // Unlike an invalid number, an invalid character stops the compilation when it is reported.
    EXPECT_THROW(take(), FatalStop);
    EXPECT_EQ(console(), "Error   2346  (1,3)      Invalid character '@' (0x40)\n");
}

TEST_F(Lexer, InvalidCharactersAreTokensWhenNotReported) {
    for (bool skipping : {true, false}) {
        Compilation quiet{io};
        quiet.options.quiet = true;
        quiet.lex.skipping = skipping;
        quiet.lex.reporting = skipping;  // skipping alone, or reporting off alone
        open_source(quiet, dir.write("q.s", "@ ! \x80 x"));
        std::vector<int> codes;
        for (int i = 0; i < 5; ++i) codes.push_back(next_token(quiet));
        // Each invalid character becomes one token of code 0, and the lexer carries on to the
        // identifier (1) and the end of the file (89). The byte 0x80 is among them because it is
        // negative where char is signed.
        EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, 1, 89}));
    }
    EXPECT_EQ(console(), "");
}

TEST_F(Lexer, UnterminatedString) {
    open("x \"abc\ny");
    take();
    EXPECT_THROW(take(), FatalStop);
    // The position is that of the opening quote, although the fault only shows at the end of the
    // line.
    EXPECT_EQ(console(), "Error   2330  (1,3)      String not terminated\n");
}

TEST_F(Lexer, UnterminatedStringAtEndOfFile) {
    open("'abc");
    EXPECT_THROW(take(), FatalStop);
    EXPECT_EQ(console(), "Error   2330  (1,1)      String not terminated\n");
}

TEST_F(Lexer, UnterminatedStringEndsAtTheLineWhileSkipping) {
    open("\"abc\ny");
    c.lex.skipping = true;
    EXPECT_EQ(take(), (Tok{93, "abc", 1, 1}));
    EXPECT_EQ(take(), (Tok{1, "y", 2, 1}));
    EXPECT_EQ(console(), "");
}

TEST_F(Lexer, StringLengthLimit) {
    std::string full(1024, 's');
    // The first string has exactly 1024 characters and passes; the second has one more and is
    // treated as not terminated. With its quotes the first fills columns 1 to 1026, so after the
    // blank the second opens at column 1028, the position in the message.
    open("\"" + full + "\" \"" + full + "t\"");
    Tok a = take();
    EXPECT_EQ(a.code, 93);
    EXPECT_EQ(a.text, full);
    EXPECT_EQ(c.lex.current.length, 1024);
    EXPECT_THROW(take(), FatalStop);
    EXPECT_EQ(console(), "Error   2330  (1,1028)   String not terminated\n");
}

TEST_F(Lexer, OverlongStringWhileSkippingIsCutNotEnded) {
    std::string full(1030, 's');
    open("\"" + full + "\" x");
    c.lex.skipping = true;
    Tok a = take();
    // Only the stored text is cut. The lexer still reads on to the closing quote at column 1032;
    // otherwise the last six characters and the quote would turn up as tokens before x at column
    // 1034.
    EXPECT_EQ(a.text, std::string(1024, 's'));
    EXPECT_EQ(take(), (Tok{1, "x", 1, 1034}));
}

TEST_F(Lexer, EndOfFileInCommentNamesTheOpeningPosition) {
    open("a\n  /* abc\n def");
    take();
    EXPECT_THROW(take(), FatalStop);
    EXPECT_EQ(console(), "Error   2326  (3,5)      Unexpected end of file in comment started at (2,4)\n");
}

TEST_F(Lexer, EndOfFileRepeats) {
    open("x");
    take();
    // Asking for tokens after the end is allowed and keeps giving the end of the file, so a caller
    // need not remember that it was reached.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(take().code, 89);
}

TEST_F(Lexer, ReadingPastTheEndIsAnIncludeError) {
    open("x");
    take();
    take();
    // The raw character reader is stricter than next_token: once the end of the file has been
    // taken, one more character is a fatal error.
    EXPECT_THROW(next_char(c), FatalStop);
    EXPECT_EQ(console(), "Error   2347  (1,2)      #include error\n");
}

TEST_F(Lexer, Replay) {
    open("s ] t");
    take();
    EXPECT_EQ(take(), (Tok{96, "]", 1, 3}));
    // start_replay makes the given token current at once and puts the number 1 and the former
    // current token in line behind it. The parser thus sees "s : 1 ] t" where the source has "s ]
    // t". The "]" comes back with its original position, and then reading resumes in the source at
    // t.
    start_replay(c, tok::Colon, ":");
    EXPECT_EQ(c.lex.current.code, 90);
    EXPECT_EQ(next_token(c), 94);
    EXPECT_EQ(c.lex.current.value, 1);
    EXPECT_EQ(c.lex.current.length, 0);
    EXPECT_EQ(take(), (Tok{96, "]", 1, 3}));
    EXPECT_EQ(take(), (Tok{1, "t", 1, 5}));
}

TEST_F(Lexer, DollarLineAndDirectiveName) {
    open("$ the rest\n#include x");
    EXPECT_EQ(take(), (Tok{100, "$", 1, 1}));
    // The text of the current token is replaced by what follows on the line, without the
    // separating blank; the code remains 100.
    read_rest_of_line(c);
    EXPECT_EQ(c.lex.current.code, 100);
    EXPECT_EQ(c.lex.current.text, "the rest");
    EXPECT_EQ(c.lex.current.length, 8);
    EXPECT_EQ(take(), (Tok{102, "#", 2, 1}));
    // The word is read straight from the characters after "#" into the current token's text,
    // without next_token, so the directive's name is not classified as an identifier or reserved
    // word. The blank behind it stays unread and x follows at column 10.
    scan_word(c, 64);
    EXPECT_EQ(c.lex.current.text, "include");
    EXPECT_EQ(take(), (Tok{1, "x", 2, 10}));
}

// The character after "$" is a separator and is skipped, but a line end or the end of the
// file there is no separator: the dollar line is empty, the line end still counts (so the
// next line starts with a key token), and the end of the file is not read past.
TEST_F(Lexer, EmptyDollarLineKeepsItsLineEnd) {
    struct Case {
        std::string source;
        std::string text;
        Tok next;
    };
    // In "$a" the letter stands in the separator's place and is dropped, so the text is empty. For
    // the sources that end after the dollar line, the end-of-file token shows the empty text left
    // by read_rest_of_line.
    const std::vector<Case> cases = {
        {"$\n<F1>", "", {92, "<", 2, 1}},
        {"$\r\n<F1>", "", {92, "<", 2, 1}},
        {"$\r<F1>", "", {92, "<", 2, 1}},
        {"$\n\nx", "", {1, "x", 3, 1}},
        {"$ a\nx", "a", {1, "x", 2, 1}},
        {"$a\nx", "", {1, "x", 2, 1}},
        {"$", "", {89, "", 1, 2}},
        {"$ ", "", {89, "", 1, 3}},
    };
    for (const Case& tc : cases) {
        Compilation k{io};
        k.options.quiet = true;
        open_source(k, dir.write("dollar.s", tc.source));
        EXPECT_EQ(take(k), (Tok{100, "$", 1, 1}));
        read_rest_of_line(k);
        EXPECT_EQ(k.lex.current.text, tc.text) << tc.source;
        EXPECT_EQ(k.lex.current.length, static_cast<int>(tc.text.size())) << tc.source;
        EXPECT_EQ(take(k), tc.next) << tc.source;
    }
    EXPECT_EQ(console(), "");
}

TEST_F(Lexer, ReadLineInto) {
    open("first\r\n\nthird line is long\nx");
    std::string line;
    std::vector<std::string> lines;
    // The loop looks at the pending character without consuming it, because reading beyond the end
    // of the file would be fatal.
    while (current_char(c.files.source) != kEndOfFileChar) {
        // A limit of 11 gives pieces of at most 10 characters: "third line is long" comes back as
        // "third line" and then " is long". Line ends are consumed but not stored, so an empty
        // line yields an empty string, and the last line needs no line end.
        read_line_into(c, 11, line);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "third line", " is long", "x"}));
}

TEST_F(Lexer, DebugEntryAndFileIndexOfTokens) {
    open("a");
    take();
    EXPECT_EQ(c.lex.current.file, 0);
    EXPECT_EQ(c.lex.current.debug_entry, 1);
}

TEST_F(Lexer, ExpectOperations) {
    struct Case {
        const char* source;
        // A plain function pointer holds both the functions that take only the compilation and the
        // lambdas, which capture nothing and supply the further arguments.
        void (*op)(Compilation&);
        const char* message;
    } cases[] = {
        {"x", expect_lparen, "'(' expected"},
        {"x", expect_rparen, "')' expected"},
        {"x", expect_lbracket, "'[' expected"},
        {"x", expect_rbracket, "']' expected"},
        {"x", expect_comma, "',' expected"},
        {"x", expect_equal, "'=' expected"},
        {"x", [](Compilation& k) { expect_token(k, tok::Colon); }, "':' expected"},
        {"x", [](Compilation& k) { expect_token(k, tok::Dot); }, "'.' expected"},
        {"1", [](Compilation& k) { expect_identifier(k, "variable"); }, "variable identifier expected"},
        {"x", [](Compilation& k) { expect_named(k, "'times'", tok::Number); }, "'times' expected"},
        {"x", [](Compilation& k) { report_expected(k, "String variable"); }, "String variable expected"},
        {"end", [](Compilation& k) { expect_keyword(k, tok::EndIf); }, "'end' keyword expected"},
        {"foo", [](Compilation& k) { expect_keyword(k, tok::EndIf); }, "Unknown keyword"},
    };
    for (const Case& tc : cases) {
        Compilation k{io};
        k.options.quiet = true;
        open_source(k, dir.write("e.s", tc.source));
        next_token(k);
        // The string still holds the message of the case before, and the comparison below is for
        // the whole text.
        out.clear();
        EXPECT_THROW(tc.op(k), FatalStop) << tc.message;
        flush_console(k);
        // expect_keyword tells two failures apart: another reserved word, such as "end", gives
        // 2336 like the other expectations, while an ordinary identifier, such as "foo", gives
        // 2347.
        std::string number = std::string(tc.message) == "Unknown keyword" ? "2347" : "2336";
        EXPECT_EQ(out, "Error   " + number + "  (1,1)      " + tc.message + "\n");
    }
}

TEST_F(Lexer, ExpectConsumesTheRequiredToken) {
    open("( ) [ ] , = : . x endif y");
    // Each expect operation checks the current token and then moves to the next, so one token has
    // to be loaded before the first call, and y is current after the last.
    next_token(c);
    expect_lparen(c);
    expect_rparen(c);
    expect_lbracket(c);
    expect_rbracket(c);
    expect_comma(c);
    expect_equal(c);
    expect_token(c, tok::Colon);
    expect_token(c, tok::Dot);
    expect_identifier(c, "variable");
    expect_keyword(c, tok::EndIf);
    EXPECT_EQ(c.lex.current.text, "y");
    EXPECT_EQ(console(), "");
}

TEST_F(Lexer, BufferRefillsKeepPositions) {
    // Lines of 10 characters across several read blocks.
    const int lines = 3 * kSourceReadSize / 10 + 7;
    std::string source;
    // Each line has 10 characters with its line end, so the source is a little longer than three
    // read blocks.
    for (int i = 0; i < lines; ++i) source += "abc 12345\n";
    open(source);
    for (int i = 0; i < lines; ++i) {
        // ASSERT ends the test at the first wrong token; after one slip nearly every later line
        // could fail as well.
        ASSERT_EQ(take(), (Tok{1, "abc", i + 1, 1}));
        ASSERT_EQ(take(), (Tok{94, "12345", i + 1, 5}));
    }
    EXPECT_EQ(take().code, 89);
}

TEST_F(Lexer, ExpectSymbolOfKind) {
    open("Menu1 count Missing");
    next_token(c);
    Symbol* menu = declare_current(c, kDeclareGlobal);
    menu->kind = kKindMenu;
    // On success the symbol of the current identifier is returned and, unlike with the other
    // expect operations, the token stays current. The test therefore has to move on itself.
    EXPECT_EQ(expect_symbol_of_kind(c, "Menu", kKindMenu), menu);
    EXPECT_EQ(c.lex.current.text, "Menu1");  // not consumed
    next_token(c);
    Symbol* count = declare_current(c, kDeclareGlobal);
    count->kind = kKindVariable;
    EXPECT_THROW(expect_symbol_of_kind(c, "Menu", kKindMenu), FatalStop);
    EXPECT_EQ(console(), "Error   2336  (1,7)      'Menu' type expected\n");
}

TEST_F(Lexer, ExpectSymbolOfKindWithoutSymbol) {
    open("Missing");
    next_token(c);
    // A name that was never declared is reported just like a symbol of the wrong kind.
    EXPECT_THROW(expect_symbol_of_kind(c, "KeyDef", kKindKeyDef), FatalStop);
    EXPECT_EQ(console(), "Error   2336  (1,1)      'KeyDef' type expected\n");
}

}  // namespace
}  // namespace kc32

namespace kc32 {
namespace {

// Every token of a source as text, with key names read as a key parser reads them, and what
// the console shows; a fatal error ends the list with "fatal".
std::string lex_everything(TempDir& dir, Io& io, std::string& out, std::string_view source) {
    // Each call starts from an empty string, so the result holds the console text of this source
    // alone and two results can be compared directly.
    out.clear();
    Compilation k{io};
    k.options.quiet = true;
    std::string list;
    try {
        open_source(k, dir.write("slide.s", source));
        for (int guard = 0; guard < 100000; ++guard) {
            const int code = next_token(k);
            // Has to come before the token is written to the list, since it replaces the text "<"
            // by the key's name.
            if (code == tok::Key) read_key_name(k);
            const Token& t = k.lex.current;
            list += std::to_string(t.code) + ":" + (t.code == tok::Number ? std::to_string(t.value) : t.text) + "@" +
                    std::to_string(t.line) + ":" + std::to_string(t.column) + " ";
            if (code == tok::EndOfFile) break;
        }
    } catch (const FatalStop&) {
        // The tokens read before the stop remain in the list, so a fragment that ends in a fatal
        // error is compared up to that point too.
        list += "fatal";
    }
    // Placed after the handler so that the message of a fatal error is included as well.
    flush_console(k);
    return list + "\n" + out;
}

// A comment ends at the first "*/" whose "*" belongs to the comment: not the one of its "/*".
TEST_F(Lexer, BlockCommentEnds) {
    const std::string list = lex_everything(dir, io, out, "/* a **/ b /*/ c */ d /**/ e /* * / */ g\n");
    EXPECT_EQ(list.substr(0, list.find("89:")), "1:b@1:10 1:d@1:21 1:e@1:28 1:g@1:40 ");
}

// The fast paths of the lexer take what lies in the read buffer in one step; wherever the
// end of a read block falls in a fragment, the tokens, positions and diagnostics must be
// those of the same fragment read with no block end near it.
TEST_F(Lexer, TokensDoNotDependOnWhereAReadBlockEnds) {
    const std::vector<std::string> fragments = {
        "abc def_1 x\tq\f\x1az 12345 123456789 1234567890 0x1Fh 10h 0FFFFFFFFh 3rd 12z\r\n",
        "/* one * two ** / \r\n three \n four \r five */ after // line \r\n next\n",
        "a<=b x==y 1..5 a.b <> >= > = ; : , [ ] ( ) ~ | * & ^ $ # + - /\n",
        "\r\n<Alt X> k\r<>> z\n<=> w\n\r<F1>\n  <b>\n",
        "'it\"s' \"say 'x'\" '' \"\"\n",
        "_COLUMN_ _column_ _COL_UMN_ _NOSUCH_ Integer INTEGER endwhile defined\n",
        "\r\r\n\n\r  \t x \r",
        "word//c",
        "// one\n  // two\n//\n// three\r\n    // four\r  // five\n x // six\n  y\n",
        "a\n// end",
        "/* one\n * two */ x /* three\n\n ** four /\n*/y /**/ z /*/ */\n",
        "a /* b\n c\n d",
        "word/*c*/",
        "/* a **/ b /*/ c */ d /**/ e /* x*/ f /* * / */ g\n",
        "a\n    b\r\n   c\n \t  d\n      \n",
        std::string(70, 'a') + " " + std::string(40, '9') + " " + std::string(70, 'b') + "\n",
        "x /* open",
        "'open string\r\n",
        "abc@",
        "<Alt X",
        "a\n\n/* c */\n\n// d\n'str' <K>\n  \n\n x /* e */",
        "b\n  \n<K> 'q\n\n\n//",
    };
    for (const std::string& f : fragments) {
        const std::string expected = lex_everything(dir, io, out, "\n" + f);
        // The loop includes j equal to the size, which puts the block end right behind the last
        // byte, where the end of the file is met.
        for (std::size_t j = 0; j <= f.size(); ++j) {
            // A first line that makes byte j of the fragment the first byte of the second block.
            std::string pad(static_cast<std::size_t>(kSourceReadSize) - j - 1, ' ');
            // The line end is the last byte of the padding, which makes it the block size minus j
            // bytes long. If a block had 1000 bytes and j were 3, 996 blanks and the line end
            // would leave room for bytes 0 to 2. A fragment must be shorter than a block, or the
            // unsigned subtraction above would wrap around.
            pad += '\n';
            // The compared text holds tokens, positions and diagnostics together. The fragment and
            // j in the message are enough to rebuild the failing source.
            ASSERT_EQ(lex_everything(dir, io, out, pad + f), expected) << "fragment " << f << ", block end before byte " << j;
        }
    }
}

}  // namespace
}  // namespace kc32
