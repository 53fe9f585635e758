// The Windows side of the platform layer, run under wine64 here.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/dir_search.h"
#include "platform/file_sync.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/wide_text.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

// The directory keeps its trailing separator and the extension its dot, so joining only has to
// string the four parts together to give back the input. For a share, server and share name
// together take the place of the drive letter.
TEST(WindowsPaths, DrivesSharesAndBothSeparators) {
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\dir\\name.s", "C:", "\\dir\\", "name", ".s"},
        {"c:name.s", "c:", "", "name", ".s"},
        {"dir/name", "", "dir/", "name", ""},
        {"..\\x.s", "", "..\\", "x", ".s"},
        {"D:\\my files\\a b.s", "D:", "\\my files\\", "a b", ".s"},
        {"\\\\server\\share\\x.s", "\\\\server\\share", "\\", "x", ".s"},
        {"\\\\server\\share", "\\\\server\\share", "", "", ""},
    };
    for (const Case& tc : cases) {
        PathParts p = split_path(tc.path);
        EXPECT_EQ(p.drive, tc.drive) << tc.path;
        EXPECT_EQ(p.dir, tc.dir) << tc.path;
        EXPECT_EQ(p.name, tc.name) << tc.path;
        EXPECT_EQ(p.ext, tc.ext) << tc.path;
        EXPECT_EQ(join_path(p), tc.path);
    }
    // The native form uses backslashes only. A final dot is dropped as well: "C:/a\b.s." becomes
    // "C:\a\b.s".
    EXPECT_EQ(native_path("dir/name"), "dir\\name");
    EXPECT_EQ(native_path("C:/a\\b.s."), "C:\\a\\b.s");
    // The colon ends the drive just as a separator ends a directory: 'C' is at 0, ':' at 1, so the
    // name starts at 2.
    EXPECT_EQ(file_part_offset("C:x.s"), 2u);
    // A drive alone is that drive's current directory: a name follows it directly.
    EXPECT_EQ(directory_prefix("C:"), "C:");
    EXPECT_EQ(directory_prefix("C:\\dir"), "C:\\dir\\");
}

TEST(WindowsFiles, DirectorySearchWithoutRegardToCase) {
    TempDir dir;
    dir.write("a.s", "");
    dir.write("B.S", "");
    dir.write("c.txt", "");
    dir.write("hidden.s", "");
    dir.mkdir("sub.s");
    ASSERT_TRUE(::SetFileAttributesW(widen(dir.at("hidden.s")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Five entries exist. c.txt fails the pattern, hidden.s is hidden and sub.s is a directory,
    // which leaves two. In byte order "B.S" would come before "a.s", so the expected order ignores
    // case.
    std::vector<FoundFile> found = find_files(dir.path + "\\*.S");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "a.s");
    EXPECT_EQ(found[1].name, "B.S");
    EXPECT_NE(found[0].date, 0);
    // A plain name is reported as stored.
    FoundFile one;
    ASSERT_TRUE(find_first_file(dir.path + "/b.s", one));
    EXPECT_EQ(one.name, "B.S");
    EXPECT_TRUE(is_directory(dir.path + "\\SUB.S"));
}

TEST(WindowsFiles, AWorkFileReplacesItsTargetOnceClosed) {
    TempDir dir;
    dir.write("my file.mac", "old");
    std::string work;
    // The call returns the descriptor and hands back the name of the new file in work, which the
    // later rename needs.
    int fd = os_create_beside(dir.at("my file.mac"), work);
    ASSERT_GE(fd, 0);
    bool full = false;
    ASSERT_EQ(os_write(fd, "new", 3, full), 3);
    EXPECT_TRUE(os_flush_to_disk(fd));
    EXPECT_TRUE(os_copy_mode(dir.at("my file.mac"), fd));
    EXPECT_TRUE(find_files(dir.path + "\\*").size() == 1u);  // the work file is hidden
    ASSERT_TRUE(os_close(fd));
    ASSERT_TRUE(os_rename(work, dir.at("my file.mac")));
    EXPECT_EQ(dir.read("my file.mac"), "new");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"my file.mac"});
    // A file's attributes stay with it through a rename, so the hidden mark of the work file must
    // be gone by now or the finished target would be hidden.
    const DWORD attributes = ::GetFileAttributesW(widen(dir.at("my file.mac")).c_str());
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_FALSE(os_flush_to_disk(fd));  // closed
}

TEST(WindowsFiles, AnOpenWorkFileCanBeRemoved) {
    TempDir dir;
    std::string work;
    int fd = os_create_beside(dir.at("t.mac"), work);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(os_unlink(work));
    // Windows can keep a deleted file's name until the last handle is closed, so the directory is
    // looked at only after this close.
    os_close(fd);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(WindowsProcess, ChildRunsGetTheirArgumentsAndExitCode) {
    const std::string self = own_executable_path();
    EXPECT_EQ(self.substr(self.size() - 4), ".exe");
    EXPECT_TRUE(os_path_exists(self));

    wchar_t system[MAX_PATH];
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    const std::string cmd = narrow(system) + "\\cmd.exe";
    int error = 0;
    // The program path is passed separately; the list starts with the child's own argument 0.
    EXPECT_EQ(run_child(cmd, {"cmd", "/c", "exit 7"}, error), 7);
    EXPECT_EQ(error, 0);
    // A failed start returns -1 and puts the reason in error, which the run before had left at 0.
    EXPECT_EQ(run_child(cmd + ".missing", {"x"}, error), -1);
    EXPECT_NE(error, 0);
}

TEST(WindowsProcess, TheSystemSplitsOurCommandLineIntoTheSameArguments) {
    // These are the cases where quoting matters: blanks, embedded quotes, a trailing backslash,
    // and an empty argument that would vanish without quotes.
    const std::vector<std::string> args = {"C:\\a dir\\kc32.exe", "-q", "my file.s", "say \"hi\"", "C:\\dir\\", ""};
    int count = 0;
    LPWSTR* split = ::CommandLineToArgvW(widen(quote_command_line(args)).c_str(), &count);
    ASSERT_NE(split, nullptr);
    std::vector<std::string> got;
    // The strings lie in the block that LocalFree releases, so they are copied out first.
    for (int i = 0; i < count; ++i) got.push_back(narrow(split[i]));
    ::LocalFree(split);
    EXPECT_EQ(got, args);
}

}  // namespace
}  // namespace kc32
