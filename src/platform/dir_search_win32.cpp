/*
 * Does path probes and directory listings through the wide-character Win32 calls: names are
 * widened on the way in and found names narrowed on the way out. A probe needs one attribute
 * query, a listing a wildcard search.
 */
#include <windows.h>

#include "platform/dir_search.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace kc32 {

extern const bool kNamesKeepCase = false;

DirectoryCache::Probe probe_path(const std::string& native) {
    DirectoryCache::Probe p;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(widen(native).c_str(), GetFileExInfoStandard, &data)) return p;
    const DWORD attributes = data.dwFileAttributes;
    p.found = true;
    p.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Hidden and system files are left out of searches, as the system's own listings do.
    p.regular = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM)) == 0;
    // The two halves join into 100-nanosecond intervals since 1601, the unit fat_from_file_time
    // takes on this platform.
    p.mtime = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                        data.ftLastWriteTime.dwLowDateTime);
    return p;
}

bool read_directory(const std::string& dir, const std::function<void(std::string_view)>& add) {
    std::wstring pattern = widen(dir);
    // "" is the current directory, and "C:" that of the drive: neither takes a separator.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' &&
        !(dir.size() == 2 && drive_length(dir) == 2))
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    // A search without a match means an empty directory, which counts as read; a missing path or
    // refused access reports another error and gives false.
    if (search == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const wchar_t* n = found.cFileName;
        if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
        add(narrow(n));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return true;
}

bool hidden_by_name(std::string_view) { return false; }

}  // namespace kc32
