/*
 * Checks how a compiled macro file is put together and read back: the header with its section
 * table, the publics list, the writing to disk, and the reader. The fixture holds a Compilation
 * whose console output lands in a string, so its tests set symbols and options, call the builder
 * or the writer, and look at bytes and messages. The hand-written kSmallMacro ties both sides
 * together: the writer has to produce it exactly, and the reader gets it whole, cut short and with
 * single bytes changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/code_buffer.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/run.h"
#include "output/compiled_macro.h"
#include "output/macro_reader.h"
#include "symbols/symbols.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::TempDir;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
// In a publics entry these eight bytes stand between the kind and the name length. They must stay
// defined above kSmallMacro, which is built from them during the same start-up initialisation.
const Bytes kZeros8(8, 0);

// A compiled macro with Main at 0, the dollar text "hi", the list with "++main++" only and a
// three-byte image, written out by hand.
const Bytes kSmallMacro =
    Bytes{0xFF, 0xFF, 'G', 'r', 'u', 'x', 'i', 0x5A, 0x30, 0x00,  // signature, version, kind
          0x00, 0x00, 0x00, 0x00,                                 // Main at 0
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,         // WhenLoaded, WhenPurged
          0xFF, 0xFF, 0xFF, 0xFF,                                 // MainMenu
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                     // section 0: no tables
          0x1A, 0x00, 0x00, 0x00, 0x00, 0x00,                     // section 1: 26 bytes at 0
          0x03, 0x00, 0x1A, 0x00, 0x00, 0x00,                     // section 2: 3 bytes at 26
          0x02, 0x00, 0x02, 0x00, 0x00, 0x00} +                   // dollar area 2, text 2
    text("hi") +
    Bytes{0x1A, 0x00, 0x01, 0x00,               // publics: 26 bytes, one entry
          0x14, 0x00, 0x00, 0x00, 0x01} +       // 8 + 12, position 0, kind 1
    kZeros8 + Bytes{0x08} + text("++main++") +  //
    Bytes{0x90, 0x97, 0xAB};                    // the image

struct CompiledMacroTest : ::testing::Test {
    std::string out;
    // Has to be declared before c, which is constructed with it, since members are initialised in
    // declaration order.
    Io io;
    Compilation c{io};
    TempDir dir;

    CompiledMacroTest() {
        io.capture = &out;
        c.options.quiet = true;
        init_predefined(c);
        allocate_code_buffer(c);
    }
    Symbol* global(std::string_view name, int flags, int address) {
        bool existed = false;
        Symbol* s = declare_symbol(c, existed, SourcePos{}, kDeclareGlobal, c.symbols.global, name);
        s->kind = kKindProcedure;
        s->flags |= flags;
        s->address = address;
        return s;
    }
    Bytes publics() const { return c.publics.bytes; }
    std::string console() {
        flush_console(c);
        return out;
    }
    // The small macro's material, ready to be written to dir/m.mac.
    void prepare_small_macro() {
        c.options.source_name = dir.at("m.s");
        c.options.macro_name = dir.at("m.mac");
        c.symbols.main->address = 0;
        // The code is emitted before build_publics because the expected file lists "++main++", an
        // entry that is made only once code has been produced; no flag is set by hand here.
        emit_opcode(c, 0x90);
        emit_opcode(c, 0x97);
        emit_byte(c, 0xAB);
        c.driver.dollar_text = "hi";
        build_publics(c);
    }
};

TEST(MacroHeader, HoldsSpecialsSectionTableAndDollarSizes) {
    // Section 2 starts at 33000 (0x80E8), stored as the negative 16-bit value widened.
    auto header = macro_header({0x0123, -1, -1, 0x4000}, section_table(30000, 3000, 100), 5, 7);
    // Numbers are little-endian. The offset of section 2 is 30000 + 3000 = 33000, which as a
    // signed 16-bit value is -32536, hence the FF FF in its upper half. The last six bytes start
    // with the dollar area, 5 + 7 = 12, and then the 5 bytes of its text.
    Bytes expected{0xFF, 0xFF, 'G',  'r',  'u',  'x',  'i',  0x5A, 0x30, 0x00, 0x23, 0x01, 0x00,
                   0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x40, 0x00, 0x00,
                   0x30, 0x75, 0x00, 0x00, 0x00, 0x00,  // 30000 at 0
                   0xB8, 0x0B, 0x30, 0x75, 0x00, 0x00,  // 3000 at 30000
                   0x64, 0x00, 0xE8, 0x80, 0xFF, 0xFF,  // 100 at 33000, sign-extended
                   0x0C, 0x00, 0x05, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(header.begin(), header.end()), expected);
    auto table = section_table(0, 26, 3);
    EXPECT_EQ(table[2].offset, 26);
    EXPECT_EQ(table[3].size, 0);
    EXPECT_EQ(table[3].offset, 0);
}

TEST_F(CompiledMacroTest, PublicsComeInNameOrderAfterMainWithTheirKinds) {
    global("zeta", SYM_PUBLIC, 0x30);
    global("Alpha", SYM_PUBLIC | SYM_PROTECTED, 0x1234);
    global("mid", 0, 0x40);  // not public
    c.symbols.main->flags |= SYM_PUBLIC;  // a public Main has no entry of its own
    c.symbols.main->address = 0x10;
    c.driver.code_produced = true;
    build_publics(c);
    // An entry's size field leaves out its own two bytes: 12 plus the name length, so 20, 17 and
    // 16. The list's size counts everything, its four leading bytes too: 4 + 22 + 19 + 18 = 63.
    Bytes expected = Bytes{63, 0, 3, 0} +                                                    //
                     Bytes{20, 0, 0x10, 0x00, 1} + kZeros8 + Bytes{8} + text("++main++") +  //
                     Bytes{17, 0, 0x34, 0x12, 2} + kZeros8 + Bytes{5} + text("Alpha") +     //
                     Bytes{16, 0, 0x30, 0x00, 0} + kZeros8 + Bytes{4} + text("zeta");
    EXPECT_EQ(publics(), expected);
    EXPECT_EQ(c.publics.count, 3);
}

TEST_F(CompiledMacroTest, MainEntryOnlyWhenCodeWasProducedAndNothingWithBoundOutput) {
    global("Pub", SYM_PUBLIC, 7);
    build_publics(c);
    EXPECT_EQ(publics(), (Bytes{21, 0, 1, 0} + Bytes{15, 0, 7, 0, 0} + kZeros8 + Bytes{3} + text("Pub")));

    // Code without a Main: the entry points nowhere.
    c.publics = PublicsList{};
    c.driver.code_produced = true;
    build_publics(c);
    Bytes with_main = publics();
    // Nine bytes cover the list's size and count and the start of the first entry, up to its kind.
    // The size has grown from 21 to 43, the 22 bytes of "++main++", and the position is -1.
    EXPECT_EQ(Bytes(with_main.begin(), with_main.begin() + 9), (Bytes{43, 0, 2, 0, 20, 0, 0xFF, 0xFF, 1}));

    c.publics = PublicsList{};
    // The public symbol and the produced code are both still there, so the empty list of four
    // bytes comes from this option alone.
    c.options.bound_output = true;
    build_publics(c);
    EXPECT_EQ(publics(), (Bytes{4, 0, 0, 0}));
}

TEST_F(CompiledMacroTest, ListMustStayBelow8000Bytes) {
    // 99 entries of 80 bytes bring the list to 7924; 76 more bytes would reach 8000.
    for (int tail_name : {61, 62}) {
        c.publics = PublicsList{};
        // An entry takes 14 bytes plus its name, here 80, and 4 + 99 * 80 = 7924. The repeated
        // name is accepted: add_public_entry does not look for duplicates.
        for (int i = 0; i < 99; ++i) add_public_entry(c, std::string(66, 'a'), i, kPublicPlain);
        ASSERT_EQ(c.publics.size(), 7924);
        if (tail_name == 61) {
            add_public_entry(c, std::string(61, 'b'), 0, kPublicPlain);
            EXPECT_EQ(c.publics.size(), 7999);
            // The size field at the front of the list is kept up to date by each added entry, with
            // no closing step.
            EXPECT_EQ(publics()[0] | (publics()[1] << 8), 7999);
            EXPECT_EQ(c.publics.count, 100);
        } else {
            EXPECT_THROW(add_public_entry(c, std::string(62, 'b'), 0, kPublicPlain), FatalStop);
            EXPECT_NE(console().find("Too many publics"), std::string::npos);
        }
    }
}

TEST_F(CompiledMacroTest, ManyPublicSymbolsEndTheRunWith315) {
    // The names have 27 characters and one to three digits, so the list would need 4 + 200 * 41 +
    // 490 = 8694 bytes, well over the limit.
    for (int i = 0; i < 200; ++i) global("procedure_with_a_long_name_" + std::to_string(i), SYM_PUBLIC, i);
    EXPECT_THROW(build_publics(c), FatalStop);
    EXPECT_NE(console().find("315"), std::string::npos);
}

TEST_F(CompiledMacroTest, WritesTheStandAloneFormAndKeepsTheFile) {
    prepare_small_macro();
    write_compiled_macro(c);
    std::string file = dir.read("m.mac");
    EXPECT_EQ(Bytes(file.begin(), file.end()), kSmallMacro);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"m.mac"});  // no work file left beside it
    EXPECT_TRUE(c.driver.macro_opened);
    EXPECT_NE(console().find("Writing output to file '" + dir.at("m.mac") + "'\n"), std::string::npos);
}

TEST_F(CompiledMacroTest, WritesNothingAfterAnError) {
    prepare_small_macro();
    // An earlier error makes the writer return quietly: no exception, no file and no message about
    // output.
    c.diag.error_count = 1;
    write_compiled_macro(c);
    EXPECT_TRUE(dir.entries().empty());
    EXPECT_EQ(console().find("Writing output"), std::string::npos);
}

TEST_F(CompiledMacroTest, AnUncreatableFileIs305AndLeavesNothing) {
    prepare_small_macro();
    dir.write("plain", "x");
    c.options.macro_name = dir.at("plain/m.mac");  // a regular file as directory stops root too
    EXPECT_THROW(write_compiled_macro(c), FatalStop);
    EXPECT_NE(console().find("305"), std::string::npos);
    // The work file must not stay behind either when the run stops; only the file that blocked the
    // path is left.
    EXPECT_EQ(dir.entries(), std::set<std::string>{"plain"});
}

TEST_F(CompiledMacroTest, ASourceStillOpenIsAnInternalError) {
    prepare_small_macro();
    c.files.source.slot = open_file(c, kOpenRead, dir.write("inc.s", "x"));
    EXPECT_THROW(write_compiled_macro(c), FatalStop);
    EXPECT_NE(console().find("347"), std::string::npos);
    // The check comes before the output is created. The directory still holds inc.s, so the macro
    // is looked for by name.
    EXPECT_FALSE(dir.exists("m.mac"));
}

TEST(MacroReader, ReadsBackEveryPart) {
    MacroFileView v = read_macro_file(kSmallMacro);
    EXPECT_TRUE(v.problems.empty());
    EXPECT_EQ(v.version, 0x305A);
    EXPECT_EQ(v.specials, (std::array<std::int32_t, 4>{0, -1, -1, -1}));
    EXPECT_EQ(Bytes(v.dollar_text.begin(), v.dollar_text.end()), text("hi"));
    // The dollar area and its text are both 2 bytes long, which leaves nothing for a table.
    EXPECT_TRUE(v.dollar_table.empty());
    EXPECT_TRUE(v.tables.empty());
    ASSERT_EQ(v.entries.size(), 1u);
    EXPECT_EQ(v.entries[0].name, "++main++");
    EXPECT_EQ(v.entries[0].kind, 1);
    EXPECT_EQ(Bytes(v.code.begin(), v.code.end()), (Bytes{0x90, 0x97, 0xAB}));
    EXPECT_TRUE(v.trailing.empty());
}

TEST(MacroReader, EveryTruncationIsAProblem) {
    // The image is the last part, so even a file short of one byte, 80 of 81, must come back
    // without code.
    for (std::size_t n = 0; n < kSmallMacro.size(); ++n) {
        MacroFileView v = read_macro_file(std::span(kSmallMacro.data(), n));
        EXPECT_FALSE(v.problems.empty()) << n;
        EXPECT_FALSE(v.has_code) << n;
    }
}

TEST(MacroReader, DamagedFieldsAreDescribed) {
    // A fault in the header is the one problem of a file that has no parts; later faults are
    // found after the header has been read.
    struct Case {
        // Offsets into kSmallMacro: the header takes bytes 0 to 49, the dollar text 50 and 51, the
        // publics list starts at 52 and the image at 78. "Entry at 4" counts from the start of the
        // list, so its size field is byte 56 and its name length byte 69. A change to the layout
        // of kSmallMacro moves these numbers.
        std::size_t at;
        std::uint8_t value;
        const char* problem;
        bool in_header;
    } cases[] = {
        {2, 'g', "not a compiled macro file: the signature does not match", true},
        {9, 1, "kind 1", true},
        {44, 1, "dollar area: text of 2 bytes in an area of 1", true},
        {34, 0x1B, "section 1: offset 27, 0 expected", true},
        {26, 0xFF, "section 1: offset 0, 255 expected", true},
        {54, 2, "publics: count field 2", false},
        {56, 0x13, "publics: entry at 4 has size 19", false},
        {69, 9, "publics: entry at 4 has size 20 but a name of 9", false},
        {52, 0x1B, "publics: size field 27", false},
        {38, 0x10, "truncated code image", false},
    };
    for (const Case& tc : cases) {
        // A fresh copy for each case keeps the damage to one byte.
        Bytes file = kSmallMacro;
        file[tc.at] = tc.value;
        MacroFileView v = read_macro_file(file);
        std::string all;
        for (const std::string& p : v.problems) all += p + "\n";
        EXPECT_NE(all.find(tc.problem), std::string::npos) << all;
        EXPECT_EQ(v.has_header, !tc.in_header) << tc.problem;
        if (tc.in_header) {
            // Faults past the header may bring further problems with them, so for those only the
            // expected text is looked for.
            EXPECT_EQ(v.problems.size(), 1u) << all;
        }
    }
}

}  // namespace
}  // namespace kc32
