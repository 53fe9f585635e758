// The POSIX side of the platform layer: paths with "/", hidden dot names, case found by
// reading directories.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/dir_search.h"
#include "platform/fat_time.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

TEST(Paths, NativePath) {
    EXPECT_EQ(native_path("a\\b\\c.s"), "a/b/c.s");
    EXPECT_EQ(native_path("list."), "list");
    EXPECT_EQ(native_path("list.lst."), "list.lst");
    EXPECT_EQ(native_path("."), ".");
    EXPECT_EQ(native_path("a/.."), "a/..");
}

TEST(Platform, FindFilesSkipsDirectoriesHiddenAndSystemEntries) {
    TempDir dir;
    dir.write("b.s", "");
    dir.write("a.S", "");
    dir.write(".hidden.s", "");
    dir.mkdir("sub.s");
    std::vector<FoundFile> found = find_files(dir.path + "/*.s");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "a.S");
    EXPECT_EQ(found[1].name, "b.s");
    EXPECT_NE(found[0].date, 0);
    // The directory part is found without regard to case too.
    dir.mkdir("Inner");
    dir.write("Inner/X.s", "");
    found = find_files(dir.path + "/inner/x.S");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "X.s");
    EXPECT_TRUE(find_files(dir.path + "/missing/*").empty());
    EXPECT_TRUE(find_files("/dev/null").empty());  // a device is a system file
}

TEST(Platform, ResolveCase) {
    TempDir dir;
    dir.mkdir("Alpha/Beta");
    dir.write("Alpha/Beta/Gamma.txt", "");
    EXPECT_EQ(resolve_case(dir.path + "/alpha/BETA/gamma.TXT"), dir.path + "/Alpha/Beta/Gamma.txt");
    EXPECT_EQ(resolve_case(dir.path + "/alpha/none/x"), dir.path + "/alpha/none/x");
    EXPECT_TRUE(is_directory(dir.path + "/ALPHA"));
    EXPECT_FALSE(is_directory(dir.path + "/ALPHA/beta/gamma.txt"));
}

TEST(Platform, ARunReadsADirectoryOnceAndFollowsItsOwnChanges) {
    TempDir dir;
    dir.write("Old.S", "");
    DirectoryCache cache;
    DirectoryCacheScope scope(cache);
    EXPECT_EQ(resolve_case(dir.at("old.s")), dir.at("Old.S"));
    EXPECT_EQ(resolve_case(dir.at("new.s")), dir.at("new.s"));  // not there: the listing is kept
    ASSERT_EQ(cache.listings.size(), 1u);

    // A file made behind the run's back is not seen: the directory is not read again.
    dir.write("Other.S", "");
    EXPECT_EQ(resolve_case(dir.at("other.s")), dir.at("other.s"));
    EXPECT_EQ(cache.listings.size(), 1u);

    // Files the run makes, renames and deletes itself are.
    std::string work;
    int fd = os_create_beside(dir.at("New.S"), work);
    ASSERT_GE(fd, 0);
    os_close(fd);
    ASSERT_TRUE(os_rename(work, dir.at("New.S")));
    EXPECT_EQ(resolve_case(dir.at("NEW.s")), dir.at("New.S"));
    EXPECT_EQ(find_files(dir.at("*.s")).size(), 2u);  // Old.S and New.S; the work file is gone
    ASSERT_TRUE(os_unlink(dir.at("old.s")));
    EXPECT_EQ(resolve_case(dir.at("old.s")), dir.at("old.s"));
    EXPECT_FALSE(is_directory(dir.at("old.s")));
}

TEST(Platform, ANameIsOpenedAsWrittenFirstAndOtherwiseFoundWithoutCase) {
    TempDir dir;
    dir.write("Mixed.S", "x");
    dir.mkdir("d.s");
    int fd = os_open(dir.at("mixed.s"), kOpenRead);
    EXPECT_GE(fd, 0);
    os_close(fd);
    EXPECT_LT(os_open(dir.at("d.s"), kOpenRead), 0);  // a directory is no file
    fd = os_open(dir.at("d.s"), kOpenSource);       // unless the caller refuses it itself
    ASSERT_GE(fd, 0);
    char byte = 0;
    EXPECT_LT(os_read_once(fd, &byte, 1), 0);
    os_close(fd);
}

TEST(Platform, CreateBesideIsHiddenAndExclusive) {
    TempDir dir;
    std::string a, b;
    int fa = os_create_beside(dir.at("t.mac"), a);
    int fb = os_create_beside(dir.at("t.mac"), b);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(0, dir.path.size() + 2), dir.path + "/.");
    EXPECT_TRUE(find_files(dir.path + "/*").empty());
    os_close(fa);
    os_close(fb);
}

}  // namespace
}  // namespace kc32
