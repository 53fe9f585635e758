/*
 * Pins the exact listing text and the instruction lengths that the disassembler gives for small
 * hand-written byte images. A table pairs images with whole listings, covering operands, jump
 * targets, built-in names, string escapes and the fallback lines for bytes that cannot be decoded.
 * The later tests step through one image by offset, then look up built-in names by number and hand
 * that lookup to disassemble, which uses it as its naming option.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/disassemble.h"

namespace kc32 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An empty name means the number is unknown, and the listing then falls back to BUILTIN with the
// number in hex.
std::string_view only_alpha(int number) { return number == 0x6A ? "Alpha" : ""; }

TEST(Disassemble, ListsInstructionsWithTheirOperands) {
    struct Case {
        const char* what;
        // Multi-byte operands are low byte first: 2C 01 is 0x012C, or 300. Frame offsets are
        // signed, so F8 is -8, while the size FF after BC is 255.
        Bytes image;
        // The first member is the address of the image's first byte, the second the naming
        // function. Jump targets count from the displacement field, not from the next instruction:
        // with base 0x100, D1 02 has its field at 0x101 and goes to 0x103.
        DisassemblyOptions options;
        const char* expected;
    } cases[] = {
        {"literals and arithmetic",
         {0xA6, 0x05, 0x9D, 0xA7, 0x2C, 0x01, 0xE0, 0x97},
         {},
         "0000  A6 05           LDLITBYTE   5\n"
         "0002  9D              PUSH\n"
         "0003  A7 2C 01        LDLITINT    300\n"
         "0006  E0              ADD\n"
         "0007  97              RET\n"},
        {"negative and long literals, frame offsets",
         {0xA8, 0xFF, 0x7F, 0xFF, 0xFF, 0xAB, 0xF8, 0xA9, 0x7F, 0xFF, 0xA2, 0xF8, 0xFF, 0x10},
         {},
         "0000  A8 FF 7F FF FF  LDLITLONG   -32769\n"
         "0005  AB F8           LDLOCALB    -8\n"
         "0007  A9 7F FF        LDLOCAL     -129\n"
         "000A  A2 F8 FF 10     PUSHSTRBUF  -8, 16\n"},
        {"image addresses and sizes",
         {0x99, 0x34, 0x12, 0xAD, 0x20, 0x96, 0x08, 0x01, 0xBC, 0xFF},
         {},
         "0000  99 34 12        CALL        1234\n"
         "0003  AD 20           LDGLOBALB   0020\n"
         "0005  96 08 01        FRAME       264\n"
         "0008  BC FF           STSTR       255\n"},
        {"jumps show their targets from the displacement field",
         {0xD1, 0x02, 0xD0, 0xFD, 0xFF, 0xCC, 0xFE},
         {0x100, nullptr},
         "0100  D1 02           JMPS        -> 0103\n"
         "0102  D0 FD FF        JF          -> 0100\n"
         "0105  CC FE           LOOP        -> 0104\n"},
        {"built-in calls by number",
         {0x6A, 0xFA, 0x0C, 0x00},
         {},
         "0000  6A              BUILTIN     0x6A\n"
         "0001  FA 0C           BUILTIN     0x30C\n"
         "0003  00              BUILTIN     0x00\n"},
        {"built-in calls by catalogue name",
         {0x6A, 0xFA, 0x0C},
         {0, only_alpha},
         "0000  6A              Alpha\n"
         "0001  FA 0C           BUILTIN     0x30C\n"},
        {"string literal text with escapes",
         {0xBA, 0x04, 0x00, 'a', '"', 0x0A, '\\', 0xBA, 0x00, 0x00},
         {},
         "0000  BA 04 00        LDLITSTR    \"a\\\"\\x0A\\\\\"\n"
         "0007  BA 00 00        LDLITSTR    \"\"\n"},
        {"bytes that start no instruction",
         {0x94, 0xFD, 0xF5},
         {},
         "0000  94              .byte       0x94\n"
         "0001  FD              .byte       0xFD\n"
         "0002  F5              .byte       0xF5\n"},
        {"an instruction cut off by the end", {0x9D, 0xAC, 0x34}, {},
         "0000  9D              PUSH\n"
         "0001  AC 34           LDGLOBAL    <truncated>\n"},
        {"a string longer than the image", {0xBA, 0x05, 0x00, 'a'}, {},
         "0000  BA 05 00        LDLITSTR    <truncated>\n"},
        {"a prefix without its low byte", {0xF8}, {}, "0000  F8              BUILTIN     <truncated>\n"},
    };
    // Whole listings are compared, so column spacing and the last newline count as well.
    for (const auto& tc : cases) EXPECT_EQ(disassemble(tc.image, tc.options), tc.expected) << tc.what;
}

TEST(Disassemble, ReportsTheLengthOfEachInstruction) {
    // The instructions start at 0, 5 and 7: a string load of 3 bytes plus its 2 characters, a
    // prefixed call of 2, and a long literal of 5.
    Bytes image{0xBA, 0x02, 0x00, 'h', 'i', 0xF9, 0x01, 0xA8, 1, 2, 3, 4};
    std::string out;
    EXPECT_EQ(disassemble_one(image, 0, {}, out), 5);
    EXPECT_EQ(disassemble_one(image, 5, {}, out), 2);
    EXPECT_EQ(disassemble_one(image, 7, {}, out), 5);
    // Offset 12 is just past the last byte. There, as for a negative offset, the length is 0, so a
    // caller that steps by the result must stop on it.
    EXPECT_EQ(disassemble_one(image, 12, {}, out), 0);
    EXPECT_EQ(disassemble_one(image, -1, {}, out), 0);
    EXPECT_EQ(disassemble(Bytes{}), "");
}

TEST(Disassemble, CatalogueNamesBuiltinCalls) {
    EXPECT_EQ(catalogue_builtin_name(0), "NoOp");        // not the unsupported records sharing 0
    EXPECT_EQ(catalogue_builtin_name(335), "Message");
    EXPECT_EQ(catalogue_builtin_name(65), "MarkLine");
    EXPECT_EQ(catalogue_builtin_name(477), "MarkLine");  // its with-arguments form
    EXPECT_EQ(catalogue_builtin_name(-1), "");
    EXPECT_EQ(catalogue_builtin_name(0x600), "");
    // 335 is 0x14F: prefix 0xF8 and the low byte.
    EXPECT_EQ(disassemble(Bytes{0xF8, 0x4F}, {0, catalogue_builtin_name}), "0000  F8 4F           Message\n");
}

}  // namespace
}  // namespace kc32
