#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compilation.h"
#include "frontend/files.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

// Where an include's operand would be: opened with a position, a file is an included one.
constexpr SourcePos kAt{1, 1, 0};

struct SourceTexts : ::testing::Test {
    TempDir dir;
    std::string out;
    Io io;
    Compilation c{io};

    SourceTexts() {
        io.capture = &out;
        c.options.quiet = true;
    }

    // OpenedNames as strings, for comparing with expected names.
    std::vector<std::string> opened_names() const {
        return std::vector<std::string>(c.files.opened_names.begin(), c.files.opened_names.end());
    }

    std::string take_all() {
        std::string seen;
        while (next_token(c) != tok::EndOfFile) seen += c.lex.current.text + " ";
        return seen;
    }

    // Reads the tokens up to the end of the included file on top and describes them as
    // "text@file:line:column" each.
    std::string read_included() {
        std::string seen;
        const int file = c.files.source.file_index;
        while (next_token(c) != tok::EndOfFile && c.lex.current.file == file) {
            const Token& t = c.lex.current;
            seen += t.text + "@" + std::to_string(t.file) + ":" + std::to_string(t.line) + ":" +
                    std::to_string(t.column) + " ";
        }
        return seen;
    }
};

// A file included again is read from the text kept at its first open: no descriptor, and an
// edit by another program during the run is not seen. It still gets its own file number, and
// its positions, slot and name are those of a file opened anew.
TEST_F(SourceTexts, AFileIncludedAgainIsNotReadAgain) {
    const std::string inc = dir.write("step.inc", "a\n b");
    open_source(c, dir.write("main.s", "x\ny\nz w"));
    next_token(c);  // x

    ASSERT_EQ(open_source(c, inc, kAt), 2);
    EXPECT_GE(c.files.table[2].fd, 0);
    EXPECT_EQ(read_included(), "a@1:1:1 b@1:2:2 ");  // y in main ends it

    dir.write("step.inc", "changed");
    ASSERT_EQ(open_source(c, inc, kAt), 2);
    EXPECT_EQ(c.files.table[2].fd, -1);
    EXPECT_EQ(c.files.table[2].name, inc);
    EXPECT_EQ(read_included(), "a@2:1:1 b@2:2:2 ");
    EXPECT_EQ(c.lex.current.text, "z");
    EXPECT_EQ(c.lex.current.file, 0);
    EXPECT_EQ(c.files.top, 1);
    EXPECT_FALSE(c.files.table[2].open);
    EXPECT_EQ(opened_names(), (std::vector<std::string>{dir.at("main.s"), inc, inc}));
    EXPECT_EQ(c.files.names.size(), 2u);  // the name opened twice in a row is stored once
    EXPECT_EQ(out, "");

    // Opened without an include's position, the same name is read as it is now; the main
    // source then goes on.
    open_source(c, inc);
    EXPECT_EQ(take_all(), "changed w ");
}

// Every change the compiler makes to a file drops the kept texts: the next open reads the file.
TEST_F(SourceTexts, TheCompilersOwnChangesAreSeen) {
    const std::string inc = dir.write("step.inc", "a");
    open_source(c, dir.write("main.s", "m m m m m m m m m m m m"));
    next_token(c);
    const auto include_reads = [&] {
        const int slot = open_source(c, inc, kAt);
        const bool read = c.files.table[static_cast<std::size_t>(slot)].fd >= 0;
        read_included();
        return read;
    };
    EXPECT_TRUE(include_reads());
    EXPECT_FALSE(include_reads());

    // Opened for writing, and written while open.
    const int out_slot = create_file(c, kOpenWrite, inc);
    ASSERT_GE(out_slot, 0);
    ASSERT_TRUE(write_file(c, 1, "b", out_slot));
    EXPECT_TRUE(include_reads());
    EXPECT_FALSE(include_reads());
    ASSERT_TRUE(write_file(c, 1, "c", out_slot));
    EXPECT_TRUE(include_reads());
    close_file(c, out_slot);
    --c.files.top;

    const std::string other = dir.write("other", "c");
    ASSERT_TRUE(rename_file(c, inc, other));
    EXPECT_TRUE(include_reads());
    EXPECT_FALSE(include_reads());

    ASSERT_TRUE(erase_file(c, dir.write("gone", "")));
    EXPECT_TRUE(include_reads());
}

// Files read from their kept texts, the current one and one suspended below it, go on to
// their ends when the compiler drops the kept texts meanwhile.
TEST_F(SourceTexts, SourcesReadingKeptTextsOutliveThem) {
    const std::string outer = dir.write("outer.inc", "a b c");
    const std::string inner = dir.write("inner.inc", "p q");
    open_source(c, dir.write("main.s", "x y z w"));
    next_token(c);  // x
    for (const std::string& name : {outer, inner}) {
        open_source(c, name, kAt);
        read_included();  // ends at the next token of main
    }
    ASSERT_EQ(c.lex.current.text, "z");
    ASSERT_EQ(open_source(c, outer, kAt), 2);
    ASSERT_EQ(c.files.table[2].fd, -1);
    ASSERT_EQ(next_token(c), tok::Identifier);  // a
    ASSERT_EQ(open_source(c, inner, kAt), 3);
    ASSERT_EQ(c.files.table[3].fd, -1);
    ASSERT_EQ(next_token(c), tok::Identifier);  // p

    ASSERT_TRUE(erase_file(c, dir.write("gone", "")));
    EXPECT_TRUE(c.files.source_texts.empty());
    EXPECT_EQ(take_all(), "q b c w ");
    EXPECT_EQ(c.files.top, 0);
    EXPECT_EQ(out, "");
}

// A kept text gives the tokens and positions of the file, however near its end a word lies
// (a word's bytes are loaded sixteen at a time), whether read from the file at the first
// include or from the kept text at the next, and when the kept texts are dropped while it is
// read.
TEST_F(SourceTexts, KeptTextsGiveTheTokensAndPositionsOfTheFile) {
    const std::vector<std::string> texts = {
        "abc;", "x = abcdefgh;", "a\n  bcd;", "\tif x;\r\n y", "abcdefghijklmnopq;", "proc P(integer n)\n  x = n+1\n",
    };
    for (const std::string& text : texts) {
        Compilation k{io};
        k.options.quiet = true;
        const std::string inc = dir.write("near_end.inc", text);
        open_source(k, dir.write("main.s", "m n o p q r s t"));
        next_token(k);  // m
        const auto read = [&](bool drop_texts) {
            std::string seen;
            const int file = k.files.source.file_index;
            bool first = true;
            while (next_token(k) != tok::EndOfFile && k.lex.current.file == file) {
                const Token& t = k.lex.current;
                seen += t.text + "@" + std::to_string(t.line) + ":" + std::to_string(t.column) + " ";
                if (first && drop_texts) {
                    EXPECT_TRUE(erase_file(k, dir.write("gone", "")));
                    EXPECT_TRUE(k.files.source_texts.empty());
                }
                first = false;
            }
            return seen;
        };
        open_source(k, inc, kAt);
        const std::string from_file = read(false);
        open_source(k, inc, kAt);
        ASSERT_EQ(k.files.table[2].fd, -1) << text;  // read from the kept text
        EXPECT_EQ(read(false), from_file) << text;
        open_source(k, inc, kAt);
        EXPECT_EQ(read(true), from_file) << text;
        if (text == "x = abcdefgh;") {
            EXPECT_EQ(from_file, "x@1:1 =@1:3 abcdefgh@1:5 ;@1:13 ");
        }
        if (text == "a\n  bcd;") {
            EXPECT_EQ(from_file, "a@1:1 bcd@2:3 ;@2:6 ");
        }
    }
    EXPECT_EQ(out, "");
}

// A file longer than one read is read at every open, block by block.
TEST_F(SourceTexts, ALargeFileIsNotKept) {
    const std::string inc = dir.write("big.inc", std::string(kSourceReadSize, ' ') + "w\n");
    open_source(c, dir.write("main.s", "x y"));
    for (int round = 0; round < 2; ++round) {
        const int slot = open_source(c, inc, kAt);
        EXPECT_GE(c.files.table[static_cast<std::size_t>(slot)].fd, 0);
        EXPECT_EQ(read_included(), "w@" + std::to_string(round + 1) + ":1:" + std::to_string(kSourceReadSize + 1) + " ");
    }
}

}  // namespace
}  // namespace kc32
