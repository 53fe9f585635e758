// Runs over many files with a shell script standing in for our own executable, so POSIX only;
// under wine64 the end-to-end cases of driver/multi_file.test run the real kc32.exe children.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/run.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

// A stand-in for our own executable: it logs its arguments when it starts and when it ends,
// taking a while in between, and exits with 1 for a name with "warn" in it, 2 for "fail";
// "crash" ends it by a signal.
struct FakeChild {
    TempDir dir;
    std::string program;

    FakeChild() {
        program = dir.write("child",
                            "#!/bin/sh\n"
                            "log='" + dir.at("log") + "'\n"
                            "printf start >> \"$log\"\n"
                            "for a in \"$@\"; do printf ' [%s]' \"$a\" >> \"$log\"; done\n"
                            "echo >> \"$log\"\n"
                            "sleep 0.2\n"
                            "echo end >> \"$log\"\n"
                            "case \"$*\" in *crash*) kill -SEGV $$;; *fail*) exit 2;; *warn*) exit 1;; esac\n"
                            "exit 0\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    std::string log() const { return dir.read("log"); }
};

struct RunResult {
    int exit_code = -1;
    std::string out;
};

RunResult run_many(const std::string& self, std::vector<std::string> args) {
    RunResult r;
    Io io;
    io.capture = &r.out;
    io.self_path = self;
    args.insert(args.begin(), "kc32");
    r.exit_code = run(args, io);
    return r;
}

// The names of a list file as written, one child per name in list order, each started only
// when the one before has ended; the -d options reach every child in their order, each as
// one argument. The run's exit code is the worst of its children's.
TEST(CompileMany, ListFileChildrenRunOneAfterAnother) {
    FakeChild child;
    // CR LF line ends, an empty line, a last line without a line end.
    const std::string list = child.dir.write("list", "one.s\r\n\r\n  two warn.s\n\nthr$ee;&|.s");
    RunResult r = run_many(child.program, {"-q", "-dA=1", "-dB x", "@" + list});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "Compiling multiple files...\n");
    EXPECT_EQ(child.log(),
              "start [-dA=1] [-dB x] [-q] [one.s]\nend\n"
              "start [-dA=1] [-dB x] [-q] [  two warn.s]\nend\n"
              "start [-dA=1] [-dB x] [-q] [thr$ee;&|.s]\nend\n");
}

// A list line that is not a name a child can take is reported and left out; every other line
// is still compiled, and the run fails. A child ended by a signal fails the run too.
TEST(CompileMany, EveryListLineHasAClearResult) {
    FakeChild child;
    const std::string long_line(254, 'x');
    const std::string list = child.dir.write(
        "list", "a.s\n" + long_line + "\nb*.s\n-x.s\n@y.s\ncrash.s\nlast.s\n");
    RunResult r = run_many(child.program, {"-q", "@" + list});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out,
              "Compiling multiple files...\n"
              "Error   2231  (2,1)      File name too long: '" + long_line.substr(0, 253) + "'\n"
              "Error   2232  (0,0)      Not a single file name: 'b*.s'\n");
    EXPECT_EQ(child.log(),
              "start [-q] [a.s]\nend\n"
              "start [-q] [./-x.s]\nend\n"
              "start [-q] [./@y.s]\nend\n"
              "start [-q] [crash.s]\nend\n"
              "start [-q] [last.s]\nend\n");
}

// A search names the plain files of the pattern's directory, in name order, with that
// directory in front; a second argument naming a directory is where every child writes.
TEST(CompileMany, WildcardWithDirectoryAndOutputDirectory) {
    FakeChild child;
    TempDir src;
    src.write("b.s", "");
    src.write("A.S", "");
    src.write("c.txt", "");
    src.write(".hidden.s", "");
    src.mkdir("sub.s");
    src.mkdir("out");
    RunResult r = run_many(child.program, {"-q", "-m", "-v", src.path + "/*.s", src.at("out")});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Compiling multiple files...\n");
    EXPECT_EQ(child.log(), "start [-q] [" + src.at("A.S") + "] [" + src.at("out") + "/]\nend\n" +
                               "start [-q] [" + src.at("b.s") + "] [" + src.at("out") + "/]\nend\n");

    // A second argument that is no directory gives its directory part; a found name the child
    // would have to cut is reported.
    const std::string long_name = std::string(255 - src.path.size(), 'y') + ".s";
    src.write(long_name, "");
    std::filesystem::remove(child.dir.at("log"));
    r = run_many(child.program, {"-q", src.path + "/*.s", src.at("out/x.mac")});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "Compiling multiple files...\nError   2231  (0,0)      File name too long: '" +
                         src.at(long_name) + "'\n");
    EXPECT_EQ(child.log(), "start [-q] [" + src.at("A.S") + "] [" + src.at("out") + "/]\nend\n" +
                               "start [-q] [" + src.at("b.s") + "] [" + src.at("out") + "/]\nend\n");
}

TEST(CompileMany, NothingToCompileIs313) {
    FakeChild child;
    const std::string empty_list = child.dir.write("list", "\n\r\n\n");
    const std::string pattern = child.dir.path + "/*.none";
    for (const std::string& arg : {"@" + empty_list, pattern}) {
        RunResult r = run_many(child.program, {"-q", arg});
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "Compiling multiple files...\nError   2313  (0,0)      No files matching: '" + arg + "'\n");
    }
    EXPECT_FALSE(child.dir.exists("log"));
}

// A child that cannot be started: the system's error number and our own path, and no further
// file is tried.
TEST(CompileMany, AChildThatCannotStartStopsTheRun) {
    TempDir dir;
    const std::string list = dir.write("list", "a.s\nb.s\n");
    const std::string not_a_program = dir.write("self", "");
    RunResult r = run_many(not_a_program, {"-q", "@" + list});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "Compiling multiple files...\nerror 13 on " + not_a_program + "\n");
}

}  // namespace
}  // namespace kc32
