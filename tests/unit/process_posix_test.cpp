// The POSIX side of the process services: /bin/sh children, signals and errno values.
// (The Windows side: platform_win32_test.cpp.)
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

TEST(Process, OwnExecutablePathNamesThisProgram) {
    std::string self = own_executable_path();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_EQ(std::filesystem::path(self).filename(), "kc32_unit_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(self));
}

// Every argument reaches the child byte for byte: no shell splits, expands or unquotes it.
TEST(Process, ArgumentsReachTheChildAsThemselves) {
    TempDir dir;
    const std::string log = dir.at("args");
    const std::vector<std::string> given = {"a b", "$HOME;&|*?", "'q'\"", "", "-x", "\\n\ttab"};
    std::vector<std::string> args = {"sh", "-c", "printf '[%s]' \"$@\" > \"$0\"", log};
    args.insert(args.end(), given.begin(), given.end());
    int error = -1;
    EXPECT_EQ(run_child("/bin/sh", args, error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(dir.read("args"), "[a b][$HOME;&|*?]['q'\"][][-x][\\n\ttab]");
}

TEST(Process, ExitCodesAndFailuresToStart) {
    int error = 0;
    EXPECT_EQ(run_child("/bin/sh", {"sh", "-c", "exit 7"}, error), 7);
    EXPECT_EQ(run_child("/bin/sh", {"sh", "-c", "kill -TERM $$"}, error), 128 + SIGTERM);

    TempDir dir;
    EXPECT_EQ(run_child(dir.at("missing"), {"missing"}, error), -1);
    EXPECT_EQ(error, ENOENT);
    // A file that exists but cannot be run is a failure to start as well, not an exit code.
    const std::string plain = dir.write("plain", "not a program\n");
    EXPECT_EQ(run_child(plain, {"plain"}, error), -1);
    EXPECT_EQ(error, EACCES);
}

}  // namespace
}  // namespace kc32
