#include "platform/fat_time.h"

#include <string>
#include <sys/stat.h>

namespace kc32 {

FatDateTime fat_from_tm(const std::tm& t) {
    int year = t.tm_year + 1900;
    if (year < 1980) return {static_cast<std::uint16_t>((0 << 9) | (1 << 5) | 1), 0};
    if (year > 2107) return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
    FatDateTime f;
    f.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    int second = t.tm_sec > 59 ? 59 : t.tm_sec;  // a leap second counts as the 59th
    f.time = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (second / 2));
    return f;
}

FatDateTime fat_local(std::time_t when) {
    std::tm t{};
    if (::localtime_r(&when, &t) == nullptr) return {};
    return fat_from_tm(t);
}

FatDateTime fat_utc(std::time_t when) {
    std::tm t{};
    if (::gmtime_r(&when, &t) == nullptr) return {};
    return fat_from_tm(t);
}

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
