/*
 * Runs the whole driver inside the test process and checks its exit code and console text. Each
 * run has its own Io and output string, so a difference between two equal runs can only come from
 * state left behind or from the surroundings.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

struct RunResult {
    int exit_code;
    std::string out;
};

RunResult run_args(std::vector<std::string> args) {
    RunResult r{0, {}};
    Io io;
    io.capture = &r.out;
    r.exit_code = run(args, io);
    return r;
}

// Runs share nothing: counters, switches, symbols and files start fresh every time.
TEST(Run, RepeatedRunsInOneProcessAreIndependent) {
    RunResult bad = run_args({"kc32", "-q", "-dX=1z", "-dX=2z", "-?"});
    EXPECT_EQ(bad.exit_code, 2);
    // Both bad options are reported, so the first error does not stop the reading of options.
    EXPECT_EQ(bad.out.rfind("Error   2205  (0,0)      invalid number\nError   2205", 0), 0u);

    RunResult first = run_args({"kc32", "-q", "-?"});
    RunResult second = run_args({"kc32", "-q", "-?"});
    // "-?" alone also gives 2, so the text has to show that nothing was carried over.
    EXPECT_EQ(first.exit_code, 2);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.out.find("invalid number"), std::string::npos);
}

TEST(Run, ExitCodeFollowsTheWorstDiagnostic) {
    testing_support::TempDir dir;
    std::string ok = dir.write("ok.s", "$just a description\n");
    std::string bad = dir.write("bad.s", "$x\n_NOSUCH_\n");
    RunResult r1 = run_args({"kc32", "-q", ok});
    EXPECT_EQ(r1.exit_code, 0) << r1.out;
    RunResult r2 = run_args({"kc32", "-q", bad});
    EXPECT_EQ(r2.exit_code, 2) << r2.out;
    // The good source is compiled again after the bad one, whose severity must not carry over.
    RunResult r3 = run_args({"kc32", "-q", ok});
    EXPECT_EQ(r3.exit_code, 0) << r3.out;
    EXPECT_EQ(r1.out, r3.out);
}

}  // namespace
}  // namespace kc32
