// format_message: the small printf-like formatter of every message text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kc32 {

// One argument of a message: an integer or a text.
struct FormatArg {
    bool is_text = false;
    std::int32_t number = 0;
    std::string_view text;

    constexpr FormatArg(int v) : number(v) {}
    constexpr FormatArg(unsigned v) : number(static_cast<std::int32_t>(v)) {}
    constexpr FormatArg(long v) : number(static_cast<std::int32_t>(v)) {}
    constexpr FormatArg(std::string_view s) : is_text(true), text(s) {}
    constexpr FormatArg(const char* s) : is_text(true), text(s) {}
    FormatArg(const std::string& s) : is_text(true), text(s) {}
};

// The formatted text may not exceed this many bytes; longer results are cut.
inline constexpr std::size_t kFormatLimit = 2048;

// Formats `format` with `args` (conversions %s %fs %c %d %i %x %ld %li %lx, widths,
// zero fill, and stars when a conversion is wider than its width). A missing argument
// counts as 0 or the empty text.
std::string format_message(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace kc32
