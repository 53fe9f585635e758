/*
 * Checks the compiler's file layer against a real temporary directory: name completion, lookup
 * that ignores case, numbered slots, and the error text for failed operations. Most tests open a
 * file into a slot, work through that slot and then look at the directory and the captured console
 * text. The central rule is the life of a marked output: it is written to a work file and takes
 * its own name only through keep_file, while closing or abandoning it first discards it. Cases
 * that end in FatalStop and are run from a table get a compilation of their own, so one ended run
 * cannot affect the next.
 */
#include <gtest/gtest.h>


#include <set>
#include <string>

#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/run.h"
#include "frontend/files.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

// Member order matters: c is built on io, and members are destroyed in reverse, so c goes first
// while io, out and dir still exist.
struct FileTable : ::testing::Test {
    TempDir dir;
    std::string out;
    Io io;
    Compilation c{io};

    FileTable() {
        io.capture = &out;
        c.options.quiet = true;
    }

    // Flushes before reading, since messages may still be held back. The text is never cleared
    // here, so a test sees everything reported since it began.
    std::string console() {
        flush_console(c);
        return out;
    }

    // A failed write marks the test as failed but does not stop it, so the checks that follow
    // still run.
    void write(int slot, std::string_view bytes) { EXPECT_TRUE(write_file(c, bytes.size(), bytes.data(), slot)); }
};

// A compilation of its own, for a case that ends its run; its console text is kept apart.
struct OwnRun {
    // Declared before io and k so that the captured text outlives both of them.
    std::string text;
    Io io;
    Compilation k{io};
    OwnRun() {
        // The pointer is to this object's own text, so an OwnRun must be used where it was built
        // and not copied.
        io.capture = &text;
        k.options.quiet = true;
    }
    std::string console() {
        flush_console(k);
        return text;
    }
};

TEST_F(FileTable, CompleteName) {
    // These entries serve the rows that depend on the disk. Nothing named prog exists, so those
    // rows show the plain text rule.
    dir.write("Mixed.S", "");
    dir.write("plain", "");
    dir.mkdir("out");
    struct Case {
        bool force;
        const char* ext;
        // Used when the name is empty or is a directory. An empty name keeps the default's
        // directory, so src.s becomes src.mac beside it; a directory takes only the base name, so
        // x/src.s with out gives out/src.mac.
        std::string default_name;
        std::string name;
        // A file found on disk takes its stored spelling, mixed becoming Mixed.S, but a directory
        // keeps the spelling it was given, as OUT does.
        std::string expected;
    } cases[] = {
        // No extension: the default one is added; a trailing "." means none is wanted.
        {false, ".s", "", dir.at("prog"), dir.at("prog.s")},
        {false, ".s", "", dir.at("prog."), dir.at("prog.")},
        {false, ".s", "", dir.at("prog.txt"), dir.at("prog.txt")},
        // Forced: the extension is replaced.
        {true, ".mac", "", dir.at("prog.s"), dir.at("prog.mac")},
        {true, ".mac", "", dir.at("prog"), dir.at("prog.mac")},
        // Empty: the default name with the default extension.
        {false, ".mac", dir.at("src.s"), "", dir.at("src.mac")},
        {false, ".map", "src.s", "", "src.map"},
        // A directory receives the default name's base name, after the separator the
        // directory's name uses.
        {false, ".mac", "x/src.s", dir.at("out"), dir.at("out/src.mac")},
        {false, ".mac", "x/src.s", dir.at("out/"), dir.at("out/src.mac")},
        {false, ".mac", "x\\src.s", dir.at("OUT"), dir.at("OUT/src.mac")},
        {false, ".mac", "x/src.s", dir.path + "\\out", dir.path + "\\out\\src.mac"},
        // An existing file is named as it is stored.
        {false, ".s", "", dir.at("mixed"), dir.at("Mixed.S")},
        {false, ".s", "", dir.at("MIXED.s"), dir.at("Mixed.S")},
        {false, ".s", "", dir.at("plain."), dir.at("plain")},
        // Quotes are removed.
        {false, ".s", "", "\"" + dir.at("a b") + "\"", dir.at("a b.s")},
    };
    for (const Case& tc : cases) {
        // complete_name changes its argument in place, so a copy leaves the original for the
        // failure message.
        std::string name = tc.name;
        complete_name(tc.force, tc.ext, tc.default_name, name);
        EXPECT_EQ(name, tc.expected) << tc.name;
    }
}

TEST_F(FileTable, DirectoryOfAndStripQuotes) {
    // The result keeps its closing separator, so a file name can be appended directly.
    EXPECT_EQ(directory_of("a/b/c.s"), "a/b/");
    EXPECT_EQ(directory_of("a\\b\\c.s"), "a\\b\\");
    EXPECT_EQ(directory_of("c.s"), "");
    EXPECT_EQ(directory_of("@lists/x"), "@lists/");
    EXPECT_EQ(directory_of("/"), "/");
    // The quote in the middle goes too, not just the outer pair.
    std::string q = "\"a\" b\"";
    strip_quotes(q);
    EXPECT_EQ(q, "a b");
}

TEST_F(FileTable, FileExists) {
    dir.write("x.s", "");
    dir.write(".h.s", "");
    dir.mkdir("d.s");
    EXPECT_TRUE(file_exists(dir.at("x.s")));
    EXPECT_TRUE(file_exists(dir.at("X.S")));
    EXPECT_TRUE(file_exists(dir.at("*.s")));
    EXPECT_TRUE(file_exists(dir.at("?.s")));
    EXPECT_FALSE(file_exists(dir.at("y.s")));
    EXPECT_FALSE(file_exists(dir.at(".h.s")));  // hidden
    EXPECT_FALSE(file_exists(dir.at("d.s")));   // a directory
    // The pattern matches only the directory d.s, and a directory does not count for a pattern
    // either.
    EXPECT_FALSE(file_exists(dir.at("d*")));
    // A missing directory gives a plain false, not an error.
    EXPECT_FALSE(file_exists(dir.at("nodir/x.s")));
}

TEST_F(FileTable, MarkedOutputAppearsUnderItsNameOnlyWhenKept) {
    std::string target = dir.at("out.mac");
    // The last argument marks the output. The first open lands in slot 1 because the top index
    // starts at 0.
    int slot = open_file(c, kOpenWrite, target, true);
    ASSERT_EQ(slot, 1);
    write(slot, "complete");
    EXPECT_FALSE(dir.exists("out.mac"));
    EXPECT_FALSE(file_exists(target));
    EXPECT_EQ(dir.entries().size(), 1u);  // the hidden work file
    keep_file(c, slot);
    EXPECT_TRUE(dir.exists("out.mac"));
    EXPECT_FALSE(c.files.table[1].open);  // closed before it took its name
    // keep_file has already closed the slot, so this close has nothing left to do and still
    // reports success.
    EXPECT_TRUE(close_file(c, slot));
    EXPECT_EQ(dir.read("out.mac"), "complete");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"out.mac"}));
    EXPECT_EQ(console(), "");
}

// A close that fails (a delayed write error) or a rename that fails leaves the old file as it
// was and removes the work file.
TEST_F(FileTable, AFailedKeepLeavesTheOldFileAndNoWorkFile) {
    struct Case {
        const char* what;
        const char* target;
        // Runs between the write and keep_file. One row closes the descriptor behind the slot's
        // back, so the later close fails; the other puts a directory where the target should go,
        // so the rename fails.
        void (*spoil)(const TempDir&, FileSlot&);
        std::string expected;
    } cases[] = {
        {"close", "out.mac", [](const TempDir&, FileSlot& s) { os_close(s.fd); },
         "Error   2307  (0,0)      Error closing file '" + dir.at("out.mac") + "'\n"},
        {"rename", "d.mac", [](const TempDir& d, FileSlot&) { d.mkdir("d.mac/inside"); },
         "Error   2311  (0,0)      Error renaming '"},
    };
    for (const Case& tc : cases) {
        OwnRun run;
        Compilation& k = run.k;
        dir.write("out.mac", "old");
        int slot = open_file(k, kOpenWrite, dir.at(tc.target), true);
        ASSERT_EQ(write_file(k, 3, "new", slot), true);
        tc.spoil(dir, k.files.table[static_cast<std::size_t>(slot)]);
        EXPECT_THROW(keep_file(k, slot), FatalStop) << tc.what;
        // Only the beginning is compared, because the rename message goes on with the work file's
        // generated name.
        EXPECT_EQ(run.console().substr(0, tc.expected.size()), tc.expected) << tc.what;
        EXPECT_EQ(dir.read("out.mac"), "old") << tc.what;
        // Work file names contain kc32tmp, so finding it in an entry would mean that the failed
        // keep left one behind.
        for (const std::string& name : dir.entries()) EXPECT_EQ(name.find("kc32tmp"), std::string::npos) << name;
    }
}

TEST_F(FileTable, ClosingAMarkedOutputRemovesIt) {
    int slot = open_file(c, kOpenWrite, dir.at("out.mac"), true);
    write(slot, "partial");
    // Without keep_file first, a close means the output was given up, so the order must be write,
    // keep, close.
    EXPECT_TRUE(close_file(c, slot));
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(FileTable, AnUnfinishedOutputLeavesTheOldFileAlone) {
    dir.write("out.mac", "old");
    int slot = open_file(c, kOpenWrite, dir.at("out.mac"), true);
    write(slot, "new but unfinished");
    // The new bytes are in a separate work file, so the old contents stay readable while the
    // output is being written.
    EXPECT_EQ(dir.read("out.mac"), "old");
    close_all_files(c);
    EXPECT_EQ(dir.read("out.mac"), "old");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"out.mac"}));
}

TEST_F(FileTable, KeptOutputReplacesTheOldFile) {
    dir.write("out.mac", "old contents");
    int slot = open_file(c, kOpenWrite, dir.at("out.mac"), true);
    write(slot, "new");
    keep_file(c, slot);
    // After a keep, closing everything must not take the finished file away again.
    close_all_files(c);
    EXPECT_EQ(dir.read("out.mac"), "new");
}

TEST_F(FileTable, AbandonedCompilationLeavesNoWorkFile) {
    {
        // Neither kept nor closed: the end of the scope destroys k, and that alone has to remove
        // the work file.
        Compilation k{io};
        int slot = open_file(k, kOpenWrite, dir.at("out.mac"), true);
        write_file(k, 3, "abc", slot);
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(FileTable, UnmarkedWriteTruncatesAndCreates) {
    dir.write("a.txt", "long old contents");
    // With no mark the file is written directly under its own name, and none of the 17 old
    // characters may remain after the 3 new ones.
    int slot = open_file(c, kOpenWrite, dir.at("a.txt"));
    write(slot, "new");
    close_file(c, slot);
    EXPECT_EQ(dir.read("a.txt"), "new");
}

TEST_F(FileTable, MarkingAnExistingFileDeletesItOnClose) {
    dir.write("editor.exe", "old");
    int slot = open_file(c, kOpenUpdate, dir.at("editor.exe"));
    // The mark falls on the opened file itself, not on a work file, so the close deletes a file
    // that was there before.
    mark_for_deletion(c, slot);
    close_file(c, slot);
    EXPECT_FALSE(dir.exists("editor.exe"));
}

TEST_F(FileTable, WorkFilesAreCreatedExclusively) {
    dir.write("taken.exe", "x");
    // A name already taken is an ordinary result, -1 with no slot used and no FatalStop, so the
    // caller can go on.
    EXPECT_EQ(create_new_file(c, dir.at("taken.exe")), -1);
    EXPECT_EQ(c.files.top, 0);
    int slot = create_new_file(c, dir.at("new.exe"), true);
    EXPECT_EQ(slot, 1);
    write(slot, "work");
    EXPECT_TRUE(dir.exists("new.exe"));  // a work file is written under its own name
    // Here keep_file has no rename to do; it lifts the mark, so that the close leaves new.exe in
    // place.
    keep_file(c, slot);
    close_file(c, slot);
    EXPECT_EQ(dir.read("new.exe"), "work");
    EXPECT_EQ(console(), "");
}

TEST_F(FileTable, ReadSeekAndHandles) {
    dir.write("r.bin", "0123456789");
    int slot = open_file(c, kOpenRead, dir.at("r.bin"));
    char buf[16] = {};
    // seek_file returns the new position, so seeking to the end gives the size.
    EXPECT_EQ(seek_file(c, 0, kSeekEnd, slot), 10);
    EXPECT_EQ(seek_file(c, 4, kSeekStart, slot), 4);
    EXPECT_EQ(read_file(c, 3, buf, slot), 3);
    EXPECT_EQ(std::string(buf, 3), "456");
    // The read moved the position from 4 to 7, and one more makes 8. That leaves 2 bytes for the
    // next read, which asks for 16; a short read, and then 0 at the end, are not errors.
    EXPECT_EQ(seek_file(c, 1, kSeekCurrent, slot), 8);
    EXPECT_EQ(read_file(c, 16, buf, slot), 2);
    EXPECT_EQ(read_file(c, 16, buf, slot), 0);
    EXPECT_TRUE(close_file(c, slot));
    EXPECT_TRUE(close_file(c, slot));  // not open: nothing to do
}

TEST_F(FileTable, SlotsFollowTheTopIndex) {
    std::string a = dir.write("a", "");
    EXPECT_EQ(open_file(c, kOpenRead, a), 1);
    EXPECT_EQ(open_file(c, kOpenRead, a), 2);
    // The map file goes into slot 0: the top index is -1 for that one open.
    int saved = c.files.top;
    // An open takes the slot after the top index, so -1 leads to slot 0.
    c.files.top = -1;
    EXPECT_EQ(create_file(c, kOpenWrite, dir.at("m.map"), true), 0);
    // Putting back 2 sends the next open to slot 3, past the two files that are still open.
    c.files.top = saved;
    EXPECT_EQ(open_file(c, kOpenRead, a), 3);
    close_all_files(c);
    for (const FileSlot& s : c.files.table) EXPECT_FALSE(s.open);
    // The map was marked and never kept, so closing everything discards it.
    EXPECT_FALSE(dir.exists("m.map"));
}

TEST_F(FileTable, MoreThanTenFilesIsTooManyFilesOpen) {
    std::string a = dir.write("a", "");
    // Slots 1 to 10 can be filled this way; slot 0 is not among them, and the eleventh open fails.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(open_file(c, kOpenRead, a), i);
    EXPECT_THROW(open_file(c, kOpenRead, a), FatalStop);
    EXPECT_EQ(console(), "Error   2317  (0,0)      Too many files open\n");
}

TEST_F(FileTable, NumberedErrors) {
    std::string missing = dir.at("missing.s");
    std::string other = dir.at("other.s");
    struct Case {
        // A plain function pointer, so the lambdas cannot capture and receive both names as
        // arguments. For rename_file the new name comes before the old one.
        void (*op)(Compilation&, const std::string&, const std::string&);
        std::string expected;
    } cases[] = {
        {[](Compilation& k, const std::string& m, const std::string&) { open_file(k, kOpenRead, m); },
         "Error   2305  (0,0)      Error opening file '" + missing + "'\n"},
        {[](Compilation& k, const std::string& m, const std::string&) { create_file(k, kOpenUpdate, m); },
         "Error   2306  (0,0)      Error creating file '" + missing + "'\n"},
        {[](Compilation& k, const std::string& m, const std::string& o) { rename_file(k, o, m); },
         "Error   2311  (0,0)      Error renaming '" + missing + "' to '" + other + "'\n"},
        {[](Compilation& k, const std::string& m, const std::string&) { erase_file(k, m); },
         "Error   2312  (0,0)      Error erasing file '" + missing + "'\n"},
        {[](Compilation& k, const std::string&, const std::string&) { close_file(k, -1); },
         "Error   2347  (0,0)      Invalid file handle\n"},
        {[](Compilation& k, const std::string&, const std::string&) { write_file(k, 1, "x", -1); },
         "Error   2347  (0,0)      Invalid file handle\n"},
        {[](Compilation& k, const std::string&, const std::string&) {
             char b;
             read_file(k, 1, &b, -1);
         },
         "Error   2347  (0,0)      Invalid file handle\n"},
        {[](Compilation& k, const std::string& m, const std::string&) {
             // Opening for writing creates the file, which gives the seek a valid slot; position
             // -5 lies before the start and is refused.
             int slot = open_file(k, kOpenWrite, m);
             seek_file(k, -5, kSeekStart, slot);
         },
         "Error   2310  (0,0)      Seek error in file '" + missing + "'\n"},
        {[](Compilation& k, const std::string&, const std::string& o) {
             // The file has to exist before it can be opened for reading, and the write then fails
             // because the slot is read-only.
             std::ofstream(o, std::ios::binary).close();
             int slot = open_file(k, kOpenRead, o);
             write_file(k, 1, "x", slot);
         },
         "Error   2308  (0,0)      Error writing file '" + other + "'\n"},
    };
    for (const Case& tc : cases) {
        OwnRun run;
        Compilation& k = run.k;
        EXPECT_THROW(tc.op(k, missing, other), FatalStop) << tc.expected;
        EXPECT_EQ(run.console(), tc.expected);
        std::error_code ec;
        // The seek row creates this file, and later rows should find it missing again. The error
        // code form does not throw when there is nothing to remove.
        std::filesystem::remove(missing, ec);
    }
}

TEST_F(FileTable, DiskFull) {
    // On Linux, writes to this device fail for lack of space, which gives a full disk without
    // filling one. Other systems may not have it.
    if (!os_path_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    int slot = open_file(c, kOpenUpdate, "/dev/full");
    EXPECT_THROW(write_file(c, 3, "abc", slot), FatalStop);
    // A full disk has its own number, 2314, apart from 2308 for other write errors.
    EXPECT_EQ(console(), "Error   2314  (0,0)      Disk full\n");
}

TEST_F(FileTable, RenameBySlots) {
    dir.write("work.tmp", "w");
    dir.write("target", "t");
    int target = open_file(c, kOpenRead, dir.at("target"));
    int work = open_file(c, kOpenRead, dir.at("work.tmp"));
    close_file(c, target);
    close_file(c, work);
    // Both slots are closed by now, but they still hold their names, and those are what the rename
    // uses. The target comes first and the file to be renamed second.
    EXPECT_TRUE(rename_file(c, target, work));
    EXPECT_EQ(dir.read("target"), "w");
    EXPECT_FALSE(dir.exists("work.tmp"));
}

TEST_F(FileTable, PathsWithBackslashesAndTrailingDots) {
    dir.mkdir("Sub");
    dir.write("Sub/File.S", "x");
    std::string windows = dir.path + "\\sub\\file.s";
    int slot = open_file(c, kOpenRead, windows);
    EXPECT_EQ(slot, 1);
    // The slot holds the name as the caller gave it, though the file was found under another case
    // and with other separators.
    EXPECT_EQ(c.files.table[1].name, windows);
    dir.write("noext", "y");
    EXPECT_EQ(open_file(c, kOpenRead, dir.at("noext.")), 2);
    EXPECT_EQ(console(), "");
}

TEST_F(FileTable, DirectoriesAreNotFiles) {
    dir.mkdir("d");
    EXPECT_THROW(open_file(c, kOpenRead, dir.at("d")), FatalStop);
    // Nor is a directory a place to write an output to: 305, and no work file beside it.
    OwnRun run;
    Compilation& k = run.k;
    EXPECT_THROW(open_file(k, kOpenWrite, dir.at("d"), true), FatalStop);
    EXPECT_EQ(run.console(), "Error   2305  (0,0)      Error opening file '" + dir.at("d") + "'\n");
    // The failed open must leave nothing beside the directory.
    EXPECT_EQ(dir.entries(), std::set<std::string>{"d"});
}

TEST_F(FileTable, NameIsKeptTo255Characters) {
    std::string a = dir.write("a", "");
    std::string longer = a;
    while (longer.size() < 300) longer.insert(dir.path.size(), "/.");
    // Each inserted "/." stays in the same directory, so the name grows to 300 characters or more
    // and still leads to the same file. Only the name held in the slot is cut.
    int slot = open_file(c, kOpenRead, longer);
    EXPECT_EQ(c.files.table[static_cast<std::size_t>(slot)].name.size(), 255u);
}

// Names of every length up to past two words: equal ones, and ones differing in their
// length or in one byte at the start, in the middle or at the end.
TEST(SameName, ComparesEveryByteOfEveryLength) {
    EXPECT_TRUE(same_name("", ""));
    for (std::size_t n = 1; n <= 20; ++n) {
        std::string a;
        for (std::size_t i = 0; i < n; ++i) a += static_cast<char>('a' + i);
        // The copy has its own storage, so the names must compare equal by content and not by
        // address.
        EXPECT_TRUE(same_name(a, std::string(a))) << a;
        EXPECT_FALSE(same_name(a, a + "x")) << a;
        // For n = 1 this compares a name with the empty string.
        EXPECT_FALSE(same_name(a, a.substr(1))) << a;
        // For short names these positions coincide: with n = 1 all three are 0.
        for (const std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
            std::string b = a;
            // The names use only the letters a to t, so Z differs from the byte it replaces, even
            // if case were ignored.
            b[at] = 'Z';
            EXPECT_FALSE(same_name(a, b)) << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace kc32
