/*
 * Checks that a list of arguments can be joined into one command line and taken apart again. Each
 * direction is first compared with tables of literal lines, then the two are chained over
 * arguments full of quotes, backslashes and blanks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line.h"

namespace kc32 {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, QuotesWhatNeedsQuotes) {
    struct Case {
        Args args;
        const char* line;
    } cases[] = {
        {{"kc32", "-q", "a.s"}, R"(kc32 -q a.s)"},
        {{"C:\\Program Files\\kc32.exe", "x"}, R"("C:\Program Files\kc32.exe" x)"},
        {{"kc32", "my file.s", ""}, R"(kc32 "my file.s" "")"},
        {{"kc32", "say \"hi\""}, R"(kc32 "say \"hi\"")"},
        // Backslashes are doubled only before a quote, the closing one included.
        {{"kc32", "C:\\dir\\name.s", "C:\\my dir\\", "a\\\"b"}, R"(kc32 C:\dir\name.s "C:\my dir\\" "a\\\"b")"},
        {{"kc32", "tab\there"}, "kc32 \"tab\there\""},
    };
    for (const Case& tc : cases) EXPECT_EQ(quote_command_line(tc.args), tc.line);
}

TEST(CommandLine, SplitsAsTheLibraryDoes) {
    // Three backslashes and a quote, as in a\\\"b, give one backslash and a plain quote; the two
    // in a\\b stay two because no quote follows them. Inside a quoted argument, "" stands for one
    // quote.
    struct Case {
        const char* line;
        Args args;
    } cases[] = {
        {R"(kc32   -q	a.s )", {"kc32", "-q", "a.s"}},
        {R"("C:\Program Files\kc32.exe" x)", {"C:\\Program Files\\kc32.exe", "x"}},
        {R"(kc32 a\\b a\\\"b "a b"c "" "x""y")", {"kc32", "a\\\\b", "a\\\"b", "a bc", "", "x\"y"}},
        {R"(kc32 "unclosed arg)", {"kc32", "unclosed arg"}},
        {R"(C:\dir\kc32.exe)", {"C:\\dir\\kc32.exe"}},
    };
    for (const Case& tc : cases) EXPECT_EQ(split_command_line(tc.line), tc.args) << tc.line;
}

TEST(CommandLine, EveryArgumentComesBackAsItself) {
    const Args args = {"kc32",   "plain",  "with space", "", "\"",     "\\",  "a\\",  "a\\\\\"",
                       "\\\"\\", "x y\\\\", "\t",        "ümlaut é", "C:\\a b\\c.s"};
    // Only this order gives back its input: splitting first would lose repeated spaces and
    // needless quotes.
    EXPECT_EQ(split_command_line(quote_command_line(args)), args);
}

}  // namespace
}  // namespace kc32
