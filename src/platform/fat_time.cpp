/*
 * Packs a broken-down time into two 16-bit words; the seven-bit year field, 0 to 127, sets the
 * range from 1980 to 2107.
 */
#include "platform/fat_time.h"

namespace kc32 {

FatDateTime fat_from_tm(const std::tm& t) {
    int year = t.tm_year + 1900;
    if (year < 1980) return {static_cast<std::uint16_t>((0 << 9) | (1 << 5) | 1), 0};
    if (year > 2107) return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
    FatDateTime f;
    // tm_mon counts from 0. 2024-03-15 gives 44 << 9 | 3 << 5 | 15, which is 22639.
    f.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    int second = t.tm_sec > 59 ? 59 : t.tm_sec;  // a leap second counts as the 59th
    f.time = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (second / 2));
    return f;
}

}  // namespace kc32
