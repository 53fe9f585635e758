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

TEST(Paths, SplitPath) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"hello.s", "", "hello", ".s"},
        {"hello", "", "hello", ""},
        {"hello.", "", "hello", "."},
        {"a/b.c/file", "a/b.c/", "file", ""},
        {"a\\b\\file.tar.gz", "a\\b\\", "file.tar", ".gz"},
        {"/abs/x.si", "/abs/", "x", ".si"},
        {"dir/", "dir/", "", ""},
        {"", "", "", ""},
    };
    for (const Case& tc : cases) {
        PathParts p = split_path(tc.path);
        EXPECT_EQ(p.drive, "") << tc.path;
        EXPECT_EQ(p.dir, tc.dir) << tc.path;
        EXPECT_EQ(p.name, tc.name) << tc.path;
        EXPECT_EQ(p.ext, tc.ext) << tc.path;
        EXPECT_EQ(join_path(p), tc.path);
    }
}

TEST(Paths, NativePath) {
    EXPECT_EQ(native_path("a\\b\\c.s"), "a/b/c.s");
    EXPECT_EQ(native_path("list."), "list");
    EXPECT_EQ(native_path("list.lst."), "list.lst");
    EXPECT_EQ(native_path("."), ".");
    EXPECT_EQ(native_path("a/.."), "a/..");
}

TEST(Paths, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.s", "hello.s", true},   {"*.s", "HELLO.S", true},  {"*.s", "hello.si", false},
        {"*.S", "a.s", true},       {"h?llo.s", "hallo.s", true}, {"h?llo.s", "hllo.s", false},
        {"*", "anything", true},    {"*.*", "noext", true},    {"*.*", "a.b", true},
        {"a*b*c", "aXXbYYc", true}, {"a*b*c", "aXXbYY", false}, {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"x.*", "x", true},         {"x.*", "xy", false},      {"", "", true},
        {"?", "", false},
    };
    for (const Case& tc : cases) EXPECT_EQ(wildcard_match(tc.pattern, tc.name), tc.match) << tc.pattern << " " << tc.name;
}

TEST(Paths, FatDateAndTime) {
    std::tm t{};
    t.tm_year = 2023 - 1900;
    t.tm_mon = 11;  // December
    t.tm_mday = 25;
    t.tm_hour = 13;
    t.tm_min = 45;
    t.tm_sec = 59;
    FatDateTime f = fat_from_tm(t);
    EXPECT_EQ(f.date, (43 << 9) | (12 << 5) | 25);
    EXPECT_EQ(f.time, (13 << 11) | (45 << 5) | 29);
    // 1980 is the first year of the format: its dates convert as they are.
    t.tm_year = 1980 - 1900;
    EXPECT_EQ(fat_from_tm(t).date, (0 << 9) | (12 << 5) | 25);
    EXPECT_EQ(fat_from_tm(t).time, (13 << 11) | (45 << 5) | 29);
    t.tm_year = 70;
    EXPECT_EQ(fat_from_tm(t).date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(fat_from_tm(t).time, 0);
    // 2000-01-01 00:00:00 UTC is 946684800.
    FatDateTime u = fat_utc(946684800);
    EXPECT_EQ(u.date, (20 << 9) | (1 << 5) | 1);
    EXPECT_EQ(u.time, 0);
    FatDateTime now;
    EXPECT_TRUE(current_fat_time_utc(now));
    EXPECT_GE(now.date >> 9, 43);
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
