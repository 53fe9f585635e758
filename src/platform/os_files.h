// Thin file services over the system's own (os_files_posix.cpp, os_files_win32.cpp). Paths
// are taken as the compiler writes them ("\" or "/", a trailing "." for "no extension") and
// found without regard to case where a file exists in another spelling, as on the original
// platform. All files are binary. A descriptor is the C library's file descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kc32 {

// How a file is opened.
enum OpenMode : char {
    kOpenRead = 'r',    // read only; the file must exist
    kOpenUpdate = 'u',  // read and write; the file must exist
    kOpenWrite = 'w',   // read and write; created when missing, truncated when present
    kOpenNew = 'x',     // read and write; created, failing when the name exists (work files,
                        // removed when the run is interrupted until renamed or deleted)
    kOpenSource = 's',  // read only, like kOpenRead, but a directory is not refused here: its
                        // first read fails with EISDIR, and the caller refuses it then
};

enum SeekOrigin : int { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// Opens `path`; returns the descriptor, or -1. The name is tried as written first; only
// when nothing is found under it are its components looked up without regard to case.
int os_open(std::string_view path, OpenMode mode);

// Creates, exclusively, a new empty file in the directory of `target` under a hidden name of
// its own, and returns its descriptor (or -1); `work_name` receives the name. The target is
// then written through this file and, when complete, replaced by it with `os_rename`. A target
// that is a directory fails at once.
int os_create_beside(std::string_view target, std::string& work_name);

// Reads up to `count` bytes, fewer only at end of file; -1 on failure.
long os_read(int fd, void* buffer, std::size_t count);

// One read of up to `count` bytes (retried only when interrupted): what a source reads at a
// time. -1 on failure, with errno set.
long os_read_once(int fd, void* buffer, std::size_t count);

// Writes `count` bytes; returns the number written (fewer when the device is full), -1 when
// nothing could be written. `disk_full` tells whether the device ran out of space.
long os_write(int fd, const void* data, std::size_t count, bool& disk_full);

// Moves the file position; returns the new position, or -1.
std::int64_t os_seek(int fd, std::int64_t offset, SeekOrigin origin);

bool os_close(int fd);

// Renames `from` to `to`, replacing a file of that name.
bool os_rename(std::string_view from, std::string_view to);

bool os_unlink(std::string_view path);

// Whether anything (file or directory) exists under `path`, taken literally.
bool os_path_exists(std::string_view path);

// Deletes `path` when it is a file. False only when a file is there and could not be deleted;
// a directory of that name is left alone.
bool os_remove_if_present(std::string_view path);

// The path as this platform opens it: separators converted, trailing dots dropped, and
// components found without regard to case when they do not exist as written.
std::string os_path(std::string_view path);

// What each platform side (os_files_posix.cpp, os_files_win32.cpp) gives the services above
// that are the same everywhere (os_files.cpp).

// The end of every work file's name.
constexpr std::string_view kWorkSuffix = ".kc32tmp";

// What tells this process's work files from another's at this moment: its process number and
// a clock reading.
std::string work_file_stamp();

// Creates the work file `native`, which must not exist yet; -1 on failure, with `exists` set
// when the name was taken.
int create_work_native(const std::string& native, bool& exists);

// One write of up to `count` bytes (retried only when interrupted): the bytes written, or -1;
// `disk_full` is set when the device ran out of space.
long os_write_once(int fd, const void* data, std::size_t count, bool& disk_full);

// Renames the file `from` to `to` (native paths), replacing a file of that name.
bool rename_native(const std::string& from, const std::string& to);

// Deletes the file `native`; `absent` is set when it failed because nothing was there.
bool unlink_native(const std::string& native, bool& absent);

}  // namespace kc32
