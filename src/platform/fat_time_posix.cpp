/*
 * Breaks moments down with the C library's reentrant calls, which share no static buffer, and
 * leaves the packing to fat_from_tm.
 */
#include "platform/fat_time.h"

#include <string>
#include <sys/stat.h>

namespace kc32 {

FatDateTime fat_local(std::time_t when) {
    std::tm t{};
    // Null means the year does not fit tm_year; the result is then date 0 and time 0, not the 1980
    // minimum that fat_from_tm gives.
    if (::localtime_r(&when, &t) == nullptr) return {};
    return fat_from_tm(t);
}

FatDateTime fat_utc(std::time_t when) {
    std::tm t{};
    if (::gmtime_r(&when, &t) == nullptr) return {};
    return fat_from_tm(t);
}

FatDateTime fat_from_file_time(std::int64_t file_time) { return fat_local(static_cast<std::time_t>(file_time)); }

bool file_fat_time(std::string_view native, FatDateTime& out) {
    struct stat st {};
    if (::stat(std::string(native).c_str(), &st) != 0) return false;
    out = fat_local(st.st_mtime);
    return true;
}

bool current_fat_time_utc(FatDateTime& out) {
    std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) return false;
    out = fat_utc(now);
    return true;
}

}  // namespace kc32
