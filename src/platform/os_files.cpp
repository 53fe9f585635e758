/*
 * Builds the common file services on primitives that each platform supplies. To replace a file,
 * os_create_beside makes and records a work file next to the target, os_write fills it, and
 * os_rename moves it into place and drops the record. Changes to names happen with interrupts
 * held, so that the files on disk and the record of work files agree whenever an interrupt is
 * handled.
 */
#include "platform/os_files.h"

#include <cstdio>

#include "platform/dir_search.h"
#include "platform/interrupts.h"
#include "platform/paths.h"

namespace kc32 {

std::string os_path(std::string_view path) { return resolve_case(native_path(path)); }

int os_create_beside(std::string_view target, std::string& work_name) {
    std::string native = os_path(target);
    // A directory cannot be replaced by a file: fail now rather than at the rename.
    if (probe_path(native).directory) {
        work_name.clear();
        return -1;
    }
    std::size_t file = file_part_offset(native);
    // Staying in the target's directory keeps the later rename within one file system. For
    // "out/a.obj" the first name is "out/.a.obj.", the stamp, "00" and ".kc32tmp".
    std::string prefix = native.substr(0, file) + "." + native.substr(file) + ".";
    // The process and the clock tell concurrent runs apart, the attempt successive tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", attempt);
        work_name = prefix + work_file_stamp() + number + std::string(kWorkSuffix);
        InterruptsHeld held;  // an interrupt now finds the file created and recorded, or neither
        bool exists = false;
        int fd = create_work_native(work_name, exists);
        if (fd >= 0) {
            track_work_file(work_name);
            note_file_created(work_name);
            return fd;
        }
        // Only a taken name is worth another attempt; other failures would just repeat.
        if (!exists) break;
    }
    work_name.clear();
    return -1;
}

long os_read(int fd, void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // One read may bring fewer bytes than asked, so the loop runs until `count` is met or 0
        // marks the end. An error gives -1 even after earlier bytes arrived.
        long n = os_read_once(fd, out + done, count - done);
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long os_write(int fd, const void* data, std::size_t count, bool& disk_full) {
    disk_full = false;
    const auto* in = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < count) {
        long n = os_write_once(fd, in + done, count - done, disk_full);
        if (n <= 0) {
            if (n == 0) disk_full = true;  // nothing taken: no room left
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // If 60 of 100 bytes were taken before an error, the result is 60. A disk that is full from
    // the start gives 0 with `disk_full` set, not -1.
    if (done == 0 && count > 0 && !disk_full) return -1;
    return static_cast<long>(done);
}

bool os_rename(std::string_view from, std::string_view to) {
    std::string src = os_path(from);
    std::string dst = os_path(to);
    InterruptsHeld held;
    if (!rename_native(src, dst)) return false;
    // The record goes only after a successful rename; until then an interrupt must still remove
    // the work file.
    untrack_work_file(src);
    note_file_removed(src);
    note_file_created(dst);
    return true;
}

bool os_unlink(std::string_view path) {
    std::string native = os_path(path);
    InterruptsHeld held;
    bool absent = false;
    bool removed = unlink_native(native, absent);
    // An absent file also loses its record, or an interrupt could delete a later file of that
    // name; the result is still false.
    if (removed || absent) untrack_work_file(native);
    if (removed) note_file_removed(native);
    return removed;
}

}  // namespace kc32
