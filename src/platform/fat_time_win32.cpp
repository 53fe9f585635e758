/*
 * Brings each kind of time to a SYSTEMTIME and from there to fat_from_tm. A time_t is first scaled
 * to a FILETIME, while file times already have that form; fat_of then breaks the FILETIME down in
 * UTC or local time. The current time comes from the system as a SYSTEMTIME and skips both steps.
 */
#include <windows.h>

#include "platform/fat_time.h"
#include "platform/wide_text.h"

namespace kc32 {

namespace {

// 1970-01-01 in 100-nanosecond intervals since 1601-01-01.
constexpr std::int64_t kUnixEpoch = 116444736000000000;

// The first cast keeps the low 32 bits and the shift brings down the high ones: 0x100000002 gives
// low 2, high 1.
FILETIME file_time(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return FILETIME{static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
}

// tm counts years from 1900 and months from 0, so March 2024 becomes year 124, month 2.
FatDateTime fat_from_system_time(const SYSTEMTIME& s) {
    std::tm t{};
    t.tm_year = s.wYear - 1900;
    t.tm_mon = s.wMonth - 1;
    t.tm_mday = s.wDay;
    t.tm_hour = s.wHour;
    t.tm_min = s.wMinute;
    t.tm_sec = s.wSecond;
    return fat_from_tm(t);
}

// A moment in UTC, or in the local time of the time-zone rules in force at that moment.
FatDateTime fat_of(const FILETIME& moment, bool local) {
    SYSTEMTIME utc{}, here{};
    // A value with the top bit set, as from a negative count, is refused here and gives date 0 and
    // time 0.
    if (!::FileTimeToSystemTime(&moment, &utc)) return {};
    if (!local) return fat_from_system_time(utc);
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &here)) return {};
    return fat_from_system_time(here);
}

// A second holds 10,000,000 intervals, so 1 becomes 116444736010000000.
FILETIME file_time_of(std::time_t when) { return file_time(static_cast<std::int64_t>(when) * 10000000 + kUnixEpoch); }

}  // namespace

FatDateTime fat_local(std::time_t when) { return fat_of(file_time_of(when), true); }

FatDateTime fat_utc(std::time_t when) { return fat_of(file_time_of(when), false); }

FatDateTime fat_from_file_time(std::int64_t value) { return fat_of(file_time(value), true); }

bool file_fat_time(std::string_view native, FatDateTime& out) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(widen(native).c_str(), GetFileExInfoStandard, &data)) return false;
    out = fat_of(data.ftLastWriteTime, true);
    return true;
}

bool current_fat_time_utc(FatDateTime& out) {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    out = fat_from_system_time(now);
    return true;
}

}  // namespace kc32
