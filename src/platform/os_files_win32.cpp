#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "platform/dir_search.h"
#include "platform/interrupts.h"
#include "platform/os_files.h"
#include "platform/paths.h"
#include "platform/wide_text.h"

namespace kc32 {

namespace {

// Every file is shared for deletion as well, so that an open work file can be removed when a
// run is interrupted, as it can on POSIX.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens through the system and hands the handle to the C library, which owns it from then on.
int open_handle(const std::string& native, DWORD access, DWORD disposition, DWORD attributes) {
    HANDLE h = ::CreateFileW(widen(native).c_str(), access, kShare, nullptr, disposition, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    const int flags = _O_BINARY | ((access & GENERIC_WRITE) != 0 ? 0 : _O_RDONLY);
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
    if (fd < 0) ::CloseHandle(h);
    return fd;
}

DWORD attributes_of(const std::string& native) { return ::GetFileAttributesW(widen(native).c_str()); }

bool is_directory_attributes(DWORD a) { return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// At most what one call of the C library moves.
unsigned chunk(std::size_t count) { return count > INT_MAX ? INT_MAX : static_cast<unsigned>(count); }

}  // namespace

int os_open(std::string_view path, OpenMode mode) {
    std::string native = native_path(path);
    if (native.empty()) return -1;
    constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
    int fd = -1;
    switch (mode) {
        case kOpenRead:
        case kOpenSource: fd = open_handle(native, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL); break;
        case kOpenUpdate: fd = open_handle(native, kReadWrite, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL); break;
        case kOpenWrite: fd = open_handle(native, kReadWrite, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL); break;
        case kOpenNew: fd = open_handle(native, kReadWrite, CREATE_NEW, FILE_ATTRIBUTE_NORMAL); break;
    }
    if (fd >= 0 && (mode == kOpenWrite || mode == kOpenNew)) note_file_created(native);
    return fd;
}

std::string work_file_stamp() {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%lu-%lx", static_cast<unsigned long>(::GetCurrentProcessId()),
                  static_cast<unsigned long>(now.LowPart));
    return stamp;
}

// A work file is hidden until it takes its target's name (rename_native).
int create_work_native(const std::string& native, bool& exists) {
    int fd = open_handle(native, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN);
    exists = fd < 0 && ::GetLastError() == ERROR_FILE_EXISTS;
    return fd;
}

long os_read_once(int fd, void* buffer, std::size_t count) { return ::_read(fd, buffer, chunk(count)); }

long os_write_once(int fd, const void* data, std::size_t count, bool& disk_full) {
    int n = ::_write(fd, data, chunk(count));
    if (n < 0 && (errno == ENOSPC || errno == EFBIG)) disk_full = true;
    return n;
}

std::int64_t os_seek(int fd, std::int64_t offset, SeekOrigin origin) {
    int whence = origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : SEEK_SET;
    __int64 r = ::_lseeki64(fd, offset, whence);
    return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

bool os_close(int fd) { return ::_close(fd) == 0; }

// An open file cannot be renamed here: every caller has closed it first.
bool rename_native(const std::string& from, const std::string& to) {
    // A work file shows under its target's name as an ordinary file.
    if (ends_with(from, kWorkSuffix)) {
        const DWORD a = attributes_of(from);
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN) != 0)
            ::SetFileAttributesW(widen(from).c_str(), a & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    }
    return ::MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           0;
}

bool unlink_native(const std::string& native, bool& absent) {
    if (::DeleteFileW(widen(native).c_str())) return true;
    absent = ::GetLastError() == ERROR_FILE_NOT_FOUND;
    return false;
}

bool os_path_exists(std::string_view path) { return attributes_of(std::string(path)) != INVALID_FILE_ATTRIBUTES; }

bool os_remove_if_present(std::string_view path) {
    std::string native = os_path(path);
    if (::DeleteFileW(widen(native).c_str())) {
        note_file_removed(native);
        return true;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    // A directory is no file of that name: there is nothing to delete.
    return is_directory_attributes(attributes_of(native));
}

}  // namespace kc32
