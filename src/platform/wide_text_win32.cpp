/*
 * Converts between bytes and UTF-16 with two calls to the Windows API, one that measures the
 * result and one that fills a string of that size. A failed conversion gives an empty string.
 */
#include <windows.h>

#include "platform/wide_text.h"

namespace kc32 {

namespace {

std::wstring to_wide(UINT code_page, DWORD flags, std::string_view text) {
    const int size = static_cast<int>(text.size());
    // The explicit size means the text needs no terminating null and none is counted.
    const int n = ::MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(code_page, flags, text.data(), size, out.data(), n);
    return out;
}

}  // namespace

std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    // Empty text has already returned, so an empty result here means invalid UTF-8, and the bytes
    // are read again as ANSI.
    std::wstring out = to_wide(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    return out.empty() ? to_wide(CP_ACP, 0, text) : out;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace kc32
