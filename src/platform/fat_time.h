// Clock and file times in the 16-bit date and time formats of the FAT file system:
// date = (year - 1980) << 9 | month << 5 | day, time = hour << 11 | minute << 5 | second / 2.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

namespace kc32 {

struct FatDateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};

// A broken-down time as FAT date and time; a moment before 1980 gives the earliest
// representable one (1980-01-01 00:00:00), a moment after 2107 the latest.
FatDateTime fat_from_tm(const std::tm& t);

// A moment as FAT date and time in local time, or in UTC.
FatDateTime fat_local(std::time_t when);
FatDateTime fat_utc(std::time_t when);

// A last-write time as the platform's file services give it (seconds since 1970 on POSIX,
// 100-nanosecond intervals since 1601 on Windows), in local time.
FatDateTime fat_from_file_time(std::int64_t file_time);

// The last-write time of a file (native path) in local time; false when it cannot be read.
bool file_fat_time(std::string_view native, FatDateTime& out);

// The current system time (UTC); false when the clock cannot be read.
bool current_fat_time_utc(FatDateTime& out);

}  // namespace kc32
