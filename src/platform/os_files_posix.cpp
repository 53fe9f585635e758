#include "platform/os_files.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dir_search.h"
#include "platform/interrupts.h"
#include "platform/paths.h"

namespace kc32 {

namespace {

constexpr mode_t kNewFileMode = 0666;  // read and write, narrowed by the umask

int open_flags(OpenMode mode) {
    switch (mode) {
        case kOpenRead:
        case kOpenSource: return O_RDONLY;
        case kOpenUpdate: return O_RDWR;
        case kOpenWrite: return O_RDWR | O_CREAT | O_TRUNC;
        case kOpenNew: return O_RDWR | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

int open_native(const std::string& native, OpenMode mode) {
    int fd;
    do {
        fd = ::open(native.c_str(), open_flags(mode) | O_CLOEXEC, kNewFileMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

int os_open(std::string_view path, OpenMode mode) {
    std::string native = native_path(path);
    if (native.empty()) return -1;
    // Reading needs the exact name only; a name that creates a file might stand for one
    // stored in another spelling, so it is looked up first.
    const bool creates = mode == kOpenWrite || mode == kOpenNew;
    if (creates) native = resolve_case(native);
    if (mode == kOpenNew) {
        // A work file: an interrupt finds it created and recorded for removal, or neither.
        InterruptsHeld held;
        int fd = open_native(native, mode);
        if (fd >= 0) {
            track_work_file(native);
            note_file_created(native);
        }
        return fd;
    }
    int fd = open_native(native, mode);
    if (fd < 0 && !creates && (errno == ENOENT || errno == ENOTDIR)) {
        std::string resolved = resolve_case(native);
        if (resolved != native) fd = open_native(resolved, mode);
    }
    if (fd >= 0 && creates) note_file_created(native);
    if (fd >= 0 && mode == kOpenRead) {
        // Directories open for reading on POSIX; they are no files to the compiler.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

std::string work_file_stamp() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%ld-%lx", static_cast<long>(::getpid()),
                  static_cast<unsigned long>(now.tv_nsec));
    return stamp;
}

int create_work_native(const std::string& native, bool& exists) {
    int fd;
    do {
        fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    } while (fd < 0 && errno == EINTR);
    exists = fd < 0 && errno == EEXIST;
    return fd;
}

long os_read_once(int fd, void* buffer, std::size_t count) {
    ssize_t n;
    do {
        n = ::read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

long os_write_once(int fd, const void* data, std::size_t count, bool& disk_full) {
    ssize_t n;
    do {
        n = ::write(fd, data, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) disk_full = true;
    return static_cast<long>(n);
}

std::int64_t os_seek(int fd, std::int64_t offset, SeekOrigin origin) {
    int whence = origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

bool os_close(int fd) {
    // POSIX leaves the descriptor closed even when close reports EINTR: never retry.
    return ::close(fd) == 0 || errno == EINTR;
}

bool rename_native(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool unlink_native(const std::string& native, bool& absent) {
    if (::unlink(native.c_str()) == 0) return true;
    absent = errno == ENOENT;
    return false;
}

bool os_path_exists(std::string_view path) {
    struct stat st;
    return ::stat(std::string(path).c_str(), &st) == 0;
}

bool os_remove_if_present(std::string_view path) {
    std::string native = os_path(path);
    if (::unlink(native.c_str()) == 0) {
        note_file_removed(native);
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) return true;
    // A directory is no file of that name: there is nothing to delete.
    struct stat st {};
    return ::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace kc32
