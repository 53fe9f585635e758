/*
 * Reports diagnostics into a captured string and compares the exact text, the counters in c.diag
 * and whether FatalStop is thrown. A report first lands in the console's pending buffer, and
 * flush_console hands it to the string behind io.capture, so tests flush before they compare. In
 * the numbers used here the hundreds pick the outcome: below 100 a note, 1xx a warning, 2xx an
 * error that lets the run go on, 3xx an error that ends it. The shown number adds 1000 for a
 * warning and 2000 for an error, so 105 prints as 1105.
 */
#include <gtest/gtest.h>

#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "driver/run.h"

namespace kc32 {
namespace {

// Members are built in declaration order, so io must stay above c, which is constructed from it.
struct Reporter : ::testing::Test {
    std::string out;
    Io io;
    Compilation c{io};

    Reporter() {
        io.capture = &out;
        c.options.quiet = true;
        // The file argument of a report indexes this list: 0 is main.s, 1 is inc.s.
        c.files.opened_names = {"main.s", "inc.s"};
    }
    // Returns everything captured since out was last cleared, not just the latest report.
    std::string text() {
        flush_console(c);
        return out;
    }
};

TEST_F(Reporter, LabelAndPositionFields) {
    struct Case {
        int number, line, column;
        const char* expected;
    } cases[] = {
        {7, 3, 9, "Note    0007  (3,9)      msg\n"},
        {105, 12, 5, "Warning 1105  (12,5)     msg\n"},
        {217, 1, 1, "Error   2217  (1,1)      msg\n"},
        {1, 123456, 78, "Note    0001  (123456,78 msg\n"},   // cut to 12 characters
        {2, 1234567, 12345678, "Note    0002  (1234567,1 msg\n"},
    };
    for (const auto& tc : cases) {
        out.clear();
        // The column goes in before the line but is printed after it. "(123456,78)" has 11
        // characters and the field keeps ten, so the closing parenthesis is lost before the
        // separating blank.
        report_at(c, "msg", tc.column, tc.line, 0, tc.number);
        EXPECT_EQ(text(), tc.expected) << tc.number;
    }
    // Clearing out leaves the counters alone, so they cover all five cases; only 217 counts as an
    // error.
    EXPECT_EQ(c.diag.message_count, 5);
    EXPECT_EQ(c.diag.error_count, 1);
    EXPECT_EQ(c.diag.highest_severity, 2);
}

TEST_F(Reporter, FatalErrorEndsTheRunAndSeverityIsRaised) {
    EXPECT_THROW(report_at(c, "Error opening file 'x'", 0, 0, 0, 305), FatalStop);
    EXPECT_EQ(text(), "Error   2305  (0,0)      Error opening file 'x'\n");
    EXPECT_EQ(c.diag.highest_severity, 2);
}

TEST_F(Reporter, ReportLevelOneShowsErrorsAsWarningsAndGoesOn) {
    // At this level 305 no longer throws and raises the severity only to 1, yet error_count still
    // goes up.
    c.diag.report_level = 1;
    report_at(c, "Error opening file 'x'", 0, 0, 0, 305);
    EXPECT_EQ(text(), "Warning 1305  (0,0)      Error opening file 'x'\n");
    EXPECT_EQ(c.diag.highest_severity, 1);
    EXPECT_EQ(c.diag.error_count, 1);
}

// A new run already counts main.s as the shown file, so only the switch to inc.s and the switch
// back print a "File: " line.
TEST_F(Reporter, FileLineOnlyWhenTheFileChanges) {
    report_at(c, "a", 1, 1, 1, 101);
    report_at(c, "b", 2, 2, 1, 101);
    report_general(c, "c", 201);  // shown file stays: no "File: " line
    report_at(c, "d", 3, 3, 0, 101);
    EXPECT_EQ(text(),
              "File: inc.s\n"
              "Warning 1101  (1,1)      a\n"
              "Warning 1101  (2,2)      b\n"
              "Error   2201  (0,0)      c\n"
              "File: main.s\n"
              "Warning 1101  (3,3)      d\n");
}

TEST_F(Reporter, PendingLineBreakComesBeforeTheDiagnostic) {
    print_text(c, "Compiling...");
    progress_dot(c);
    progress_dot(c);
    // The dots leave a line break owed. The report pays it first, so print_after_pending adds none
    // before "next".
    report_at(c, "x", 1, 2, 0, 105);
    print_after_pending(c, "next");
    EXPECT_EQ(text(), "Compiling.....\nWarning 1105  (2,1)      x\nnext");
}

TEST_F(Reporter, SwitchedOffNotesAreNeitherShownNorCounted) {
    int index = find_warning_switch(c, "messagedirective");
    ASSERT_GT(index, 0);
    set_warning_switch(c, index, 0);
    report_msg_at(c, {1, 1, 0}, Msg::MessageDirective, {"hello"});
    EXPECT_EQ(text(), "");
    EXPECT_EQ(c.diag.message_count, 0);
    EXPECT_EQ(c.diag.highest_severity, 0);
    set_warning_switch(c, index, 1);
    report_msg_at(c, {1, 1, 0}, Msg::MessageDirective, {"hello"});
    EXPECT_EQ(text(), "Note    0007  (1,1)      Message directive: hello\n");
}

TEST_F(Reporter, UnknownWarningSwitchNameIsError229) {
    c.lex.current.line = 4;
    c.lex.current.column = 10;
    EXPECT_EQ(find_warning_switch(c, "NoSuchSwitch"), -1);
    EXPECT_EQ(text(), "Error   2229  (4,10)     Unknown warning parameter 'NoSuchSwitch'\n");
}

TEST_F(Reporter, NumberWithoutSwitchIsAnInternalError) {
    // Number 8 has no switch, so error 347 at (0,0) replaces the caller's text and position.
    EXPECT_THROW(report_at(c, "x", 1, 1, 0, 8), FatalStop);
    EXPECT_EQ(text(), "Error   2347  (0,0)      Warning index out of range\n");
}

TEST_F(Reporter, MessageLimitEndsTheRun) {
    // The first 256 reports pass; the 257th is still shown before the run stops.
    for (int i = 0; i < 256; ++i) report_at(c, "w", 1, 1, 0, 105);
    out.clear();
    // Earlier warnings may sit in out or still be pending, so both are emptied to leave only the
    // last report.
    c.console.pending.clear();
    EXPECT_THROW(report_at(c, "w", 1, 1, 0, 105), FatalStop);
    EXPECT_EQ(text(), "Warning 1105  (1,1)      w\nToo many warnings/errors\n");
    // Only warnings were shown, but the run ended without output: it failed.
    EXPECT_EQ(c.diag.highest_severity, 2);
}

TEST(InvalidCharacter, ShowsPrintableAsciiAndOtherwiseAQuestionMark) {
    // Only printable ASCII is written as itself: an escape, NUL, DEL or a UTF-8 byte never
    // reaches the terminal raw.
    const std::pair<int, const char*> cases[] = {
        {'@', "'@' (0x40)"}, {'~', "'~' (0x7e)"},   {0x1B, "'?' (0x1b)"}, {0, "'?' (0x0)"},
        {0x7F, "'?' (0x7f)"}, {0xEF, "'?' (0xef)"},
    };
    for (const auto& [ch, shown] : cases) {
        // Each case needs its own Compilation because the report ends the run.
        std::string out;
        Io io;
        io.capture = &out;
        Compilation c{io};
        c.options.quiet = true;
        c.files.opened_names = {"main.s"};
        c.lex.current.line = 2;
        c.lex.current.column = 7;
        EXPECT_THROW(report_invalid_character(c, ch), FatalStop);
        flush_console(c);
        EXPECT_EQ(out, std::string("Error   2346  (2,7)      Invalid character ") + shown + "\n");
    }
}

TEST(Console, BannerBeforeTheFirstOutputUnlessQuiet) {
    std::string out;
    Io io;
    io.capture = &out;
    Compilation c{io};
    print_line(c, "x");
    print_line(c, "y");
    flush_console(c);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(out.rfind("Kel Compiler V4.50.rc16 - 2023 Dec 25\n", 0), 0u);
    EXPECT_EQ(out.substr(out.size() - 5), "\nx\ny\n");
}

TEST(Console, ProgressDotsKeepTheBannerRuleAndTheFlushSize) {
    // The first dot of a run brings the banner; a dot that fills the buffer to its flush size
    // hands it to the sink, as any other output does, and the dot owes a line break.
    std::string out;
    Io io;
    io.capture = &out;
    Compilation c{io};
    progress_dot(c, c.console);
    EXPECT_EQ(c.console.pending.rfind("Kel Compiler V4.50.rc16 - 2023 Dec 25\n", 0), 0u);
    EXPECT_EQ(c.console.pending.back(), '.');
    EXPECT_TRUE(out.empty());

    // The banner and first dot count towards this length. The next dot makes it the threshold
    // minus 1, the one after reaches it exactly.
    c.console.pending.resize(kConsoleFlushThreshold - 2, '-');
    progress_dot(c, c.console);  // one below the flush size: kept
    EXPECT_TRUE(out.empty());
    progress_dot(c, c.console);  // at the flush size: handed on
    EXPECT_EQ(out.size(), kConsoleFlushThreshold);
    EXPECT_EQ(out.substr(out.size() - 3), "-..");
    EXPECT_TRUE(c.console.pending.empty());
    // The owed line break is kept apart from the text, so it survives the buffer being emptied.
    EXPECT_TRUE(c.console.line_break_pending);
}

}  // namespace
}  // namespace kc32
