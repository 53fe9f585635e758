/*
 * Pins down three text conversions with tables of input and expected output: message templates
 * filled from typed arguments, integers written in a given radix, and text read back as a 32-bit
 * number. Each loop uses non-fatal checks, so one bad row does not hide the rows after it. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "diagnostics/format.h"
#include "diagnostics/number_text.h"
#include "frontend/numbers.h"

namespace kc32 {
namespace {

// The list does not own its elements. Their array lives as long as the row it initialises, so
// build rows in place and do not return one from a function.
struct FormatCase {
    const char* format;
    std::initializer_list<FormatArg> args;
    const char* expected;
};

// Without "l", only 16 bits count and bit 15 is the sign: 40000 - 65536 gives -25536. With "l",
// all 32 bits are used.
TEST(Format, Conversions) {
    const FormatCase cases[] = {
        {"plain text", {}, "plain text"},
        {"'%s'", {"abc"}, "'abc'"},
        {"'%fs'", {"Rec.Member"}, "'Rec.Member'"},
        {"%c%c", {'o', 'k'}, "ok"},
        {"%d", {40000}, "-25536"},
        {"%i", {-5}, "-5"},
        {"%d", {0x12345}, "9029"},             // low 16 bits only
        {"%x", {0x7FFF}, "7fff"},
        {"%x", {0x8000}, "ffff8000"},          // sign-extended from 16 bits
        {"%x", {0x12345}, "2345"},
        {"%x", {0x40}, "40"},
        {"%ld", {40000}, "40000"},
        {"%li", {-2147483647 - 1}, "-2147483648"},
        {"%lx", {-1}, "ffffffff"},
        {"%lq", {}, "q"},                      // "l" before anything else outputs that character
        {"100%%", {}, "100%"},
        {"%f", {}, "%f"},                      // "f" not followed by "s"
        {"%z", {}, "z"},
        {"%s and %d", {}, " and 0"},           // missing arguments read as "" and 0
        {"(%d,%d)", {12, 5}, "(12,5)"},
    };
    for (const auto& tc : cases) EXPECT_EQ(format_message(tc.format, tc.args), tc.expected) << tc.format;
}

// Width applies to the converted text, which is right-aligned. A leading 0 selects zero fill, and
// an oversized value becomes exactly as many stars as the width.
TEST(Format, WidthsFillAndStars) {
    const FormatCase cases[] = {
        {"[%5d]", {42}, "[   42]"},
        {"[%05d]", {42}, "[00042]"},
        {"[%04x]", {0x1F}, "[001f]"},
        {"[%2x]", {0x123}, "[**]"},            // too wide: stars
        {"[%4x]", {0x8000}, "[****]"},         // ffff8000 is eight digits
        {"[%3s]", {"abc"}, "[abc]"},           // exactly the width
        {"[%6s]", {"ab"}, "[    ab]"},
        {"[%2s]", {"abc"}, "[**]"},
        {"[%8lx]", {0x12345}, "[   12345]"},
    };
    for (const auto& tc : cases) EXPECT_EQ(format_message(tc.format, tc.args), tc.expected) << tc.format;
}

// The full message would have 20 + 5000 + 1 = 5021 characters, so this holds only while
// kFormatLimit is no larger than that.
TEST(Format, LongResultsAreCutNotOverrun) {
    std::string name(5000, 'n');
    std::string out = format_message("Error opening file '%s'", {name});
    EXPECT_EQ(out.size(), kFormatLimit);
    EXPECT_EQ(out.substr(0, 20), "Error opening file '");
    // Padding alone must obey the limit too.
    EXPECT_EQ(format_message("%99999d", {1}).size(), kFormatLimit);
}

TEST(NumberText, Radixes) {
    struct Case {
        std::int32_t value;
        int radix;
        const char* expected;
    } cases[] = {
        {0, 10, "0"},        {255, 16, "ff"},          {-1, 16, "ffffffff"},
        {-42, 10, "-42"},    {-2147483647 - 1, 10, "-2147483648"},
        {5, 2, "101"},       {35, 36, "z"},            {36, 36, "10"},
        {-1, 2, "11111111111111111111111111111111"},  {7, 1, ""}, {7, 37, ""},
    };
    for (const auto& tc : cases) EXPECT_EQ(number_to_text(tc.value, tc.radix), tc.expected) << tc.value;
}

// Radix 0 detects the base from a prefix or suffix.
TEST(ConvertNumber, RadixRules) {
    struct Case {
        int radix;
        const char* text;
        // 0 means unlimited; otherwise blanks and sign count too, so "-ff" with 2 reads only "-f".
        int limit;
        std::int32_t value;
        // Includes blanks, sign, prefix and suffix. A non-zero count does not prove that a digit
        // was read.
        int used;
    } cases[] = {
        {0, "16", 0, 16, 2},
        {0, "0x10", 0, 16, 4},
        {0, "0X1f", 0, 31, 4},
        {0, "10h", 0, 16, 3},
        {0, "010H", 0, 16, 4},
        {0, "10000b", 0, 16, 6},
        {0, "0FFFFFFFFh", 0, -1, 10},
        {0, "12z", 0, 12, 2},             // stops at the first non-digit
        {0, "3rd", 0, 3, 1},
        {0, "-5", 0, -5, 2},
        {0, "+7", 0, 7, 2},
        {0, "  9", 0, 9, 3},              // leading blanks count as used
        {0, "1", 0, 1, 1},                // too short for a prefix or suffix
        {0, "b", 0, 0, 0},
        {0, "4294967297", 0, 1, 10},      // wraps in 32 bits
        {16, "ff", 0, 255, 2},
        {2, "1012", 0, 5, 3},
        {36, "zz", 0, 1295, 2},
        {1, "99", 0, 99, 2},              // a radix outside 2..36 means 10
        {40, "99", 0, 99, 2},
        {16, "0x10", 0, 0, 1},            // prefixes only with detection
        {10, "12345", 3, 123, 3},         // the limit caps the digits
        {10, "   5", 2, 0, 2},            // limit reached while skipping blanks
        {16, "-ff", 2, -15, 2},
    };
    for (const auto& tc : cases) {
        ConvertedNumber r = convert_number(tc.radix, tc.text, tc.limit);
        // The radix is printed because "0x10" and "99" each appear under two radixes.
        EXPECT_EQ(r.value, tc.value) << tc.text << " radix " << tc.radix;
        EXPECT_EQ(r.used, tc.used) << tc.text << " radix " << tc.radix;
    }
}

}  // namespace
}  // namespace kc32
