/*
 * Drives the compiler's stack of open source files through real files in a temporary directory.
 * The usual path is to open a main source, read up to the token that stands for an include's
 * operand, call open_source by hand for the included file, and check which file, line and column
 * the next tokens come from. No include directive is parsed here, so the order of next_token and
 * open_source calls decides where an includer is suspended. Later tests cover open failures,
 * system mode, the debugger's source table, block-sized input and the expansion of file lists and
 * wildcards.
 */
#include <gtest/gtest.h>


#include <string>
#include <vector>

#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/run.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "platform/fat_time.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

// Members are built in the order declared, so io exists before c takes it.
struct Source : ::testing::Test {
    TempDir dir;
    std::string out;
    Io io;
    Compilation c{io};

    Source() {
        // Console text goes to out, where console() can compare it with the expected messages.
        io.capture = &out;
        c.options.quiet = true;
    }

    std::string console() {
        // The flush must come first, since out is not complete while the console still holds text
        // back.
        flush_console(c);
        return out;
    }

    // OpenedNames as strings, for comparing with expected names.
    std::vector<std::string> opened_names() const {
        return std::vector<std::string>(c.files.opened_names.begin(), c.files.opened_names.end());
    }

    // Reads a token and describes it as "text@file:line:column".
    std::string take() {
        // The file number in the result counts from 0 for the main source, unlike the slot numbers
        // of c.files.table, where the main source has slot 1.
        next_token(c);
        const Token& t = c.lex.current;
        return t.text + "@" + std::to_string(t.file) + ":" + std::to_string(t.line) + ":" + std::to_string(t.column);
    }
};

TEST_F(Source, MainSourceOccupiesSlotOne) {
    int slot = open_source(c, dir.write("main.s", "x"));
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(c.files.top, 1);
    EXPECT_TRUE(c.files.table[1].open);
    EXPECT_EQ(current_char(c.files.source), 'x');
    EXPECT_EQ(c.files.source.line, 1);
    EXPECT_EQ(current_column(c.files.source), 1);
    EXPECT_TRUE(c.files.source.first_of_line);
    EXPECT_EQ(opened_names(), (std::vector<std::string>{dir.at("main.s")}));
}

TEST_F(Source, IncludedFileResumesTheIncludingFileWhereItWas) {
    // The directive's operand is followed by " two"; the included file has no final line end.
    std::string inc = dir.write("inc.s", "x y");
    // The operand's opening quote is at column 5 and its closing one at 9, so "two" starts at
    // column 11, the position expected once the include has ended.
    open_source(c, dir.write("main.s", "one 'inc' two\nthree"));
    EXPECT_EQ(take(), "one@0:1:1");
    EXPECT_EQ(take(), "inc@0:1:5");
    const SourceState before = c.files.source;
    // SourcePos takes the column before the line. The result is the slot, 2, while the tokens of
    // the same file carry file number 1.
    EXPECT_EQ(open_source(c, inc, SourcePos{c.lex.current.column, c.lex.current.line, c.lex.current.file}), 2);
    EXPECT_EQ(c.files.top, 2);
    EXPECT_EQ(take(), "x@1:1:1");
    EXPECT_EQ(take(), "y@1:1:3");
    // No end of file is reported between y and "two": the end of an include is crossed silently
    // inside next_token.
    EXPECT_EQ(take(), "two@0:1:11");
    EXPECT_EQ(c.files.top, 1);
    EXPECT_FALSE(c.files.table[2].open);
    EXPECT_EQ(take(), "three@0:2:1");
    EXPECT_EQ(next_token(c), tok::EndOfFile);
    EXPECT_EQ(c.files.top, 0);
    (void)before;
}

TEST_F(Source, StateOfTheIncludingFileIsRestoredExactly) {
    std::string inc = dir.write("inc.s", "x");
    open_source(c, dir.write("main.s", "'inc'  z"));
    next_token(c);
    // Taken after the operand is read and before the include is opened, which is the state the
    // includer has to come back to.
    SourceState before = c.files.source;
    open_source(c, inc);
    next_token(c);  // x: reading past it has ended the included file
    EXPECT_EQ(current_char(c.files.source), current_char(before));
    EXPECT_EQ(c.files.source.line, before.line);
    EXPECT_EQ(current_column(c.files.source), current_column(before));
    EXPECT_EQ(c.files.source.file_index, before.file_index);
    EXPECT_EQ(c.files.source.first_of_line, before.first_of_line);
    // The operand fills columns 1 to 5, so reading goes on at the first of the two spaces, not yet
    // at z.
    EXPECT_EQ(current_char(c.files.source), ' ');
    EXPECT_EQ(current_column(c.files.source), 6);
}

TEST_F(Source, IncludedFileEndingWithALineEndKeepsTheIncludingLine) {
    std::string inc = dir.write("inc.s", "x\r\n");
    open_source(c, dir.write("main.s", "'inc'\r\n<Key>\n"));
    next_token(c);
    open_source(c, inc);
    EXPECT_EQ(take(), "x@1:1:1");
    // The key token at the start of the including file's next line.
    EXPECT_EQ(take(), "<@0:2:1");
    EXPECT_EQ(c.lex.current.code, tok::Key);
}

// Whatever line end (or comment) closes the included file, the line end after the directive
// belongs to the including file: its next line is line 2 and starts with a key token. A lone
// carriage return at the end of the included file must not take the including file's line
// feed with it.
TEST_F(Source, IncludedFileEndingsNeverConsumeTheIncludingLineEnd) {
    const std::vector<std::string> included = {"x",      "x\n",     "x\r",       "x\r\n",       "x\n\r",
                                               "x\n  ", "x\n\n  ", "x\n \n", "x // c\r", "x /* c */\r"};
    const std::vector<std::string> including = {"\n", "\r\n", "\r"};
    // Every included ending is paired with every including one, 30 combinations in all.
    for (const std::string& inc_text : included) {
        for (const std::string& end : including) {
            // A fresh Compilation for each pair starts file numbers and slots again, so the
            // expected file is 0 each time.
            Compilation k{io};
            k.options.quiet = true;
            std::string inc = dir.write("inc.s", inc_text);
            open_source(k, dir.write("main.s", "'inc'" + end + "<Key>\n"));
            next_token(k);
            open_source(k, inc);
            next_token(k);
            EXPECT_EQ(k.lex.current.text, "x");
            next_token(k);
            const Token& t = k.lex.current;
            EXPECT_EQ(t.code, tok::Key) << inc_text << " / " << end;
            EXPECT_EQ(t.file, 0) << inc_text << " / " << end;
            EXPECT_EQ(t.line, 2) << inc_text << " / " << end;
            EXPECT_EQ(t.column, 1) << inc_text << " / " << end;
        }
    }
}

// Files included one in another that end at once, each after a line end: each includer goes
// on where it waited, down to the main source, which then ends too.
TEST_F(Source, NestedIncludesEndingTogetherResumeEachIncluder) {
    std::string inner = dir.write("inner.s", "x\n");
    std::string outer = dir.write("outer.s", "'inner'\n  ");
    // In main.s the operand fills columns 1 to 7, so y is at column 9.
    open_source(c, dir.write("main.s", "'outer' y\n"));
    EXPECT_EQ(take(), "outer@0:1:1");
    open_source(c, outer, SourcePos{1, 1, 0});
    EXPECT_EQ(take(), "inner@1:1:1");
    open_source(c, inner, SourcePos{1, 1, 1});
    EXPECT_EQ(take(), "x@2:1:1");
    // One call goes from the inner file to the main source: the rest of outer.s is only a line end
    // and two spaces, so it yields no token of its own.
    EXPECT_EQ(take(), "y@0:1:9");
    EXPECT_EQ(c.files.top, 1);
    EXPECT_FALSE(c.files.table[2].open);
    EXPECT_FALSE(c.files.table[3].open);
    EXPECT_EQ(next_token(c), tok::EndOfFile);
    EXPECT_EQ(c.files.top, 0);
}

TEST_F(Source, NineNestedIncludesAreAcceptedATenthIsTooManyFilesOpen) {
    open_source(c, dir.write("main.s", "m"));
    for (int i = 1; i <= 9; ++i) {
        std::string name = "inc" + std::to_string(i) + ".s";
        // No token is read between the opens, so every file stays open and the slots run from 2 to
        // 10.
        EXPECT_EQ(open_source(c, dir.write(name, "i")), i + 1);
    }
    EXPECT_EQ(c.files.top, 10);
    // The main source and nine includes fill ten slots; this file would need an eleventh.
    EXPECT_THROW(open_source(c, dir.write("inc10.s", "i")), FatalStop);
    EXPECT_EQ(console(), "Error   2317  (0,0)      Too many files open\n");
}

TEST_F(Source, OpenFailureIsReportedAtTheGivenPosition) {
    open_source(c, dir.write("main.s", "\n  'missing'"));
    next_token(c);
    SourcePos at{c.lex.current.column, c.lex.current.line, c.lex.current.file};
    std::string missing = dir.at("missing.s");
    EXPECT_THROW(open_source(c, missing, at), FatalStop);
    EXPECT_EQ(console(), "Error   2305  (2,3)      Error opening file '" + missing + "'\n");
}

TEST_F(Source, SystemModeFollowsTheExtensionAndIsRestored) {
    // The extension is in capitals to show that its case does not matter.
    std::string inc = dir.write("lib.SI", "x");
    open_source(c, dir.write("main.s", "'lib' y"));
    EXPECT_FALSE(c.system_mode);
    next_token(c);
    open_source(c, inc);
    // The mode changes at the open itself, before any token of the file is read.
    EXPECT_TRUE(c.system_mode);
    EXPECT_EQ(take(), "x@1:1:1");
    EXPECT_EQ(take(), "y@0:1:7");
    EXPECT_FALSE(c.system_mode);
    // When the main source ends, the mode stays that of the main source.
    EXPECT_EQ(next_token(c), tok::EndOfFile);
    EXPECT_FALSE(c.system_mode);
}

TEST_F(Source, OptionIKeepsSystemModeOn) {
    // With this option even a source ending in ".s" is compiled in system mode.
    c.options.system_all = true;
    open_source(c, dir.write("main.s", "x"));
    EXPECT_TRUE(c.system_mode);
}

TEST_F(Source, MainSystemSourceKeepsItsModeAfterTheEnd) {
    open_source(c, dir.write("main.si", "x"));
    EXPECT_TRUE(c.system_mode);
    // The first call reads x and the second reaches the end of the source, after which the mode
    // must still be on.
    next_token(c);
    next_token(c);
    EXPECT_TRUE(c.system_mode);
}

TEST_F(Source, OpenedNamesAndDebugSourceTable) {
    c.options.debug_info = true;  // the names and dates are looked up for the debugger only
    std::string a = dir.write("a.s", "1");
    std::string b = dir.write("b.s", "2");
    std::string main = dir.write("main.s", "'a' 'b' z");
    open_source(c, main);
    // Entries are numbered from 1, so entry 1 is debug_sources[0].
    EXPECT_EQ(c.files.debug_current, 1);
    next_token(c);
    open_source(c, a);
    EXPECT_EQ(c.files.debug_current, 2);
    next_token(c);  // 1
    EXPECT_EQ(c.lex.current.debug_entry, 2);
    next_token(c);  // 'b' in main
    EXPECT_EQ(c.lex.current.debug_entry, 1);
    EXPECT_EQ(c.files.debug_current, 1);
    open_source(c, b);
    next_token(c);
    EXPECT_EQ(c.lex.current.debug_entry, 3);
    // File numbers are not reused: a.s was file 1 and has ended, yet b.s becomes file 2.
    EXPECT_EQ(c.lex.current.file, 2);
    next_token(c);  // z
    EXPECT_EQ(c.lex.current.debug_entry, 1);

    EXPECT_EQ(opened_names(), (std::vector<std::string>{main, a, b}));
    ASSERT_EQ(c.files.debug_sources.size(), 3u);
    EXPECT_EQ(c.files.debug_sources[0].name, main);
    // Parent 0 means that no file included this one; other values are entry numbers counted from
    // 1.
    EXPECT_EQ(c.files.debug_sources[0].parent, 0);
    EXPECT_EQ(c.files.debug_sources[1].parent, 1);
    // The parent of b.s is the main source and not a.s, because a.s had already ended when b.s was
    // opened.
    EXPECT_EQ(c.files.debug_sources[2].parent, 1);
    FatDateTime t;
    ASSERT_TRUE(file_fat_time(a, t));
    EXPECT_EQ(c.files.debug_sources[1].date, t.date);
    EXPECT_EQ(c.files.debug_sources[1].time, t.time);
    // Without this, the two comparisons above would also pass if no date had been found at all.
    EXPECT_NE(t.date, 0);
}

TEST_F(Source, DebugEntryNameIsCompletedWithTheStoredSpelling) {
    c.options.debug_info = true;
    dir.write("Lib.S", "x");
    open_source(c, dir.at("lib.s"));  // found without regard to case
    ASSERT_EQ(c.files.debug_sources.size(), 1u);
    EXPECT_EQ(c.files.debug_sources[0].name, dir.at("Lib.S"));
    // The list of opened names keeps the spelling that was asked for; only the debugger's entry
    // takes the one on disk.
    EXPECT_EQ(c.files.opened_names[0], dir.at("lib.s"));
}

TEST_F(Source, WithoutDebuggerInformationEntriesOnlyNumberTheFiles) {
    std::string inc = dir.write("inc.s", "1");
    open_source(c, dir.write("main.s", "z"));
    open_source(c, inc);
    ASSERT_EQ(c.files.debug_sources.size(), 2u);
    // The parent is recorded even without debugger information, while name and date stay empty.
    EXPECT_EQ(c.files.debug_sources[1].parent, 1);
    EXPECT_EQ(c.files.debug_sources[1].name, "");
    EXPECT_EQ(c.files.debug_sources[1].date, 0);
}

TEST_F(Source, ADirectoryIsNoSourceFile) {
    dir.mkdir("sub.s");
    EXPECT_THROW(open_source(c, dir.at("sub.s")), FatalStop);
    EXPECT_NE(console().find("Error opening file '" + dir.at("sub.s") + "'"), std::string::npos);
    // The failed open leaves no slot occupied.
    EXPECT_EQ(c.files.top, 0);
}

TEST_F(Source, EmptySourceGivesEndOfFile) {
    open_source(c, dir.write("empty.s", ""));
    // The end mark is already the current character after the open, before any token is read.
    EXPECT_EQ(current_char(c.files.source), kEndOfFileChar);
    EXPECT_EQ(next_token(c), tok::EndOfFile);
    EXPECT_EQ(c.lex.current.line, 1);
}

TEST_F(Source, ExactMultipleOfTheBlockSize) {
    const std::size_t block = kSourceReadSize;
    // Two blocks of letters, each with its last byte turned into a space: the first word ends just
    // before the block boundary and the second starts just after it.
    std::string text(block * 2, 'a');
    text[block - 1] = ' ';
    text[2 * block - 1] = ' ';
    open_source(c, dir.write("m.s", text));
    EXPECT_EQ(next_token(c), tok::Identifier);
    // The recorded length stops at 64 although the word is longer. The rest is still consumed, as
    // the next token's column shows.
    EXPECT_EQ(c.lex.current.length, 64);
    EXPECT_EQ(next_token(c), tok::Identifier);
    EXPECT_EQ(c.lex.current.column, kSourceReadSize + 1);
    EXPECT_EQ(next_token(c), tok::EndOfFile);
}

TEST_F(Source, GatherFilesFromAListFile) {
    dir.write("list", "one.s\n\n  two.s\r\n\r\nthree\n");
    std::vector<std::string> names = gather_files(c, "@" + dir.at("list"));
    // Empty lines are dropped and either kind of line end is removed, but leading spaces stay part
    // of the name.
    EXPECT_EQ(names, (std::vector<std::string>{"one.s", "  two.s", "three"}));
    EXPECT_EQ(c.files.top, 0);
    EXPECT_FALSE(c.files.table[1].open);
    // A name without an extension is recorded with a dot at its end; "noext." in the wildcard test
    // below follows the same form.
    EXPECT_EQ(opened_names(), (std::vector<std::string>{dir.at("list") + "."}));
}

TEST_F(Source, GatherFilesFromAWildcardSearch) {
    dir.write("b.s", "");
    dir.write("A.S", "");
    dir.write("c.txt", "");
    dir.write("noext", "");
    dir.write(".hidden.s", "");
    dir.mkdir("dir.s");
    std::vector<std::string> names = gather_files(c, dir.path + "/*.s");
    // The pattern matches "A.S" in either case and leaves out the name that begins with a dot and
    // the directory, although both end in ".s".
    EXPECT_EQ(names, (std::vector<std::string>{"A.S", "b.s"}));
    names = gather_files(c, dir.path + "/*");
    EXPECT_EQ(names, (std::vector<std::string>{"A.S", "b.s", "c.txt", "noext."}));
    // A search that matches nothing gives an empty list and does not stop the compilation.
    EXPECT_TRUE(gather_files(c, dir.path + "/*.none").empty());
}

}  // namespace
}  // namespace kc32
