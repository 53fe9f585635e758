#include "platform/file_sync.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os_files.h"

namespace kc32 {

bool os_flush_to_disk(int fd) {
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    // A file system that cannot sync (a pipe, some special files) has nothing more to write.
    return r == 0 || errno == EINVAL;
}

bool os_copy_mode(std::string_view from, int fd) {
    struct stat st {};
    if (::stat(os_path(from).c_str(), &st) != 0) return false;
    // The permission bits only: set-user-ID and set-group-ID bits are not carried over to a
    // file this run has just written.
    return ::fchmod(fd, st.st_mode & 0777) == 0;
}

}  // namespace kc32
