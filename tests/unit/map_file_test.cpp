// The lines of the map file, written through the file layer and read back.
#include <gtest/gtest.h>

#include <string>

#include "codegen/declarations.h"
#include "codegen/map_file.h"
#include "compilation.h"
#include "frontend/keywords.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

// Every test starts with a map file already created in its own temporary directory; lines are
// written to it through map_entry.
struct MapFile : ::testing::Test {
    TempDir dir;
    std::string out;
    Io io;
    Compilation c{io};

    MapFile() {
        io.capture = &out;
        c.options.quiet = true;
        // The name must be set before create_map_file, which takes no name of its own.
        c.options.map_name = dir.at("t.map");
        create_map_file(c);
    }

    // The file as kept.
    std::string text() {
        // Without this call the file does not survive closing, so there would be nothing to read
        // back. Tests call text() after their last entry.
        keep_map_file(c);
        return dir.read("t.map");
    }
};

// The directory is empty once the files are closed, even though an entry was written: only
// keep_map_file makes the map permanent.
TEST_F(MapFile, TakesSlotZeroAndIsRemovedUnlessKept) {
    EXPECT_EQ(c.map.slot, 0);
    EXPECT_EQ(c.files.top, 0);
    map_entry(c, 0, 1, "P", kMapProc);
    close_all_files(c);
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(MapFile, LineLayout) {
    // Names are padded to 32 characters and may run to 65. A longer one keeps its tail: the
    // 66-character name becomes "..." and its last 62 characters, 65 in all.
    const std::string n40(40, 'a');
    const std::string n65 = "B" + std::string(63, 'b') + "E";
    const std::string n66 = "12345" + std::string(60, 'c') + "Z";
    const std::string n70 = "1234567890" + std::string(59, 'd') + "Z";
    struct Case {
        std::string name;
        int code;
        int stack;
        int row;
        bool is_public;
        std::string line;
    };
    const Case cases[] = {
        {"Main", 20, 8, kMapProc, false, "Proc:     Main" + std::string(28, ' ') + "      20       8\r\n"},
        {"Pub", 3, 0, kMapProc, true, "Proc:    *Pub" + std::string(29, ' ') + "       3       0\r\n"},
        {n40, 5, 4, kMapMenu, false, "Menu:     " + n40 + "       5       4\r\n"},
        {n65, 1, 0, kMapHelp, false, "Help:     " + n65 + "       1       0\r\n"},
        {n66, 1, 0, kMapData, false, "Data:     ..." + n66.substr(4) + "       1       0\r\n"},
        {n70, 1, 0, kMapKeyDef, false, "KeyDef:   ..." + n70.substr(8) + "       1       0\r\n"},
        {"", 123456789, -1, kMapBinary, false, "Binary:   " + std::string(32, ' ') + "123456789      -1\r\n"},
    };
    std::string expected;
    for (const Case& k : cases) {
        // The star before a name comes from this flag in the symbol state, not from an argument of
        // map_entry.
        c.symbols.reading_public = k.is_public;
        // The stack size is passed before the code size, but the line prints code first. Both are
        // right-aligned in 8 columns, and 123456789 simply takes 9.
        map_entry(c, k.stack, k.code, k.name, k.row);
        expected += k.line;
    }
    EXPECT_EQ(text(), expected);
}

// An entry adds its code size to the total of its row, as map_add does: 30000 + 30000 is 60000,
// which as a signed 16-bit number is -5536. Rows are counted apart, so the menu total stays 0.
TEST_F(MapFile, TotalsWrapAtSixteenBits) {
    map_entry(c, 0, 30000, "A", kMapProc);
    map_add(c, kMapProc, 30000);
    map_add(c, kMapVariable, -5);
    EXPECT_EQ(c.map.totals[kMapProc], 60000 - 65536);
    EXPECT_EQ(c.map.totals[kMapVariable], -5);
    EXPECT_EQ(c.map.totals[kMapMenu], 0);
}

// A binary block is listed with its length: the bytes it holds, from its aligned start.
TEST_F(MapFile, BinaryBlockLine) {
    init_keywords(c);
    allocate_code_buffer(c);
    open_source(c, dir.write("b.s", "binary\n  1 2 3\nend\n"));
    // compile_binary_block starts from the current token, so "binary" must have been read first.
    next_token(c);
    compile_binary_block(c);
    EXPECT_EQ(c.diag.error_count, 1);  // blocks are not supported, but are read to the end
    EXPECT_EQ(text(), "Binary:   " + std::string(32, ' ') + "       3       0\r\n");
}

}  // namespace
}  // namespace kc32
