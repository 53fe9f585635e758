// Names between the compiler's bytes and the wide (UTF-16) text of the Windows API. Used by
// the Windows sides of the platform layer only.
#pragma once

#include <string>
#include <string_view>

namespace kc32 {

// Bytes that are valid UTF-8 are read as UTF-8; any other bytes (a name written in a source
// saved in the system's code page) are read in the system's ANSI code page.
std::wstring widen(std::string_view text);

// Wide text as UTF-8.
std::string narrow(std::wstring_view text);

}  // namespace kc32
