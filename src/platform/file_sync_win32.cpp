#include <windows.h>

#include <io.h>

#include "platform/file_sync.h"

namespace kc32 {

bool os_flush_to_disk(int fd) {
    const intptr_t handle = ::_get_osfhandle(fd);
    if (handle == -1) return false;
    return ::FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0;
}

// Windows files have no permission bits: whether a file runs depends on its name.
bool os_copy_mode(std::string_view, int) { return true; }

}  // namespace kc32
