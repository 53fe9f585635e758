/*
 * Checks path splitting, directory prefixes, wildcard matching and the packing of FAT dates and
 * times, using fixed inputs and no files on disk. The path tests walk tables of inputs and
 * results, and the date test builds its expected values by shifting the fields into place. Its
 * last check reads the system clock.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>

#include "platform/dir_search.h"
#include "platform/fat_time.h"
#include "platform/paths.h"

namespace kc32 {
namespace {

// The extension starts at the last dot of the last path component and includes the dot, so
// "file.tar.gz" gives ".gz" and the dot in "a/b.c/file" does not count.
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
        // The directory keeps its final separator and the extension its dot, so joining the parts
        // restores the path exactly.
        EXPECT_EQ(join_path(p), tc.path);
    }
}

// A name built inside a directory takes the separator the directory's name uses last, "/"
// when it uses none; a name that ends in one gets no second.
TEST(Paths, DirectoryPrefixFollowsTheNamesSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"out", "out/"},   {"a\\b", "a\\b\\"}, {"a\\b/c", "a\\b/c/"},
        {"a/b\\c", "a/b\\c\\"}, {"dir\\", "dir\\"},  {"", ""},
    };
    for (const auto& [dir, prefix] : cases) EXPECT_EQ(directory_prefix(dir), prefix) << dir;
}

// Case is ignored. A final ".*" also matches a name with no dot, so "x.*" accepts "x" but not
// "xy". The pattern with many stars would take very long in a matcher that retried every star.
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
    // The year counts from 1980 (2023 gives 43), and tm_mon starts at 0, so 11 is stored as month
    // 12.
    EXPECT_EQ(f.date, (43 << 9) | (12 << 5) | 25);
    // Seconds are stored in steps of two, rounded down: 59 becomes 29.
    EXPECT_EQ(f.time, (13 << 11) | (45 << 5) | 29);
    // 1980 is the first year of the format: its dates convert as they are.
    t.tm_year = 1980 - 1900;
    EXPECT_EQ(fat_from_tm(t).date, (0 << 9) | (12 << 5) | 25);
    EXPECT_EQ(fat_from_tm(t).time, (13 << 11) | (45 << 5) | 29);
    // 1970 cannot be expressed, so the result is the earliest date, 1 January 1980, and the time
    // of day is dropped as well.
    t.tm_year = 70;
    EXPECT_EQ(fat_from_tm(t).date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(fat_from_tm(t).time, 0);
    // 2000-01-01 00:00:00 UTC is 946684800.
    FatDateTime u = fat_utc(946684800);
    EXPECT_EQ(u.date, (20 << 9) | (1 << 5) | 1);
    EXPECT_EQ(u.time, 0);
    FatDateTime now;
    EXPECT_TRUE(current_fat_time_utc(now));
    // Holds when the clock reads 2023 or later.
    EXPECT_GE(now.date >> 9, 43);
}

}  // namespace
}  // namespace kc32
