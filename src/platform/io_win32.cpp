#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>

#include "platform/command_line.h"
#include "platform/io.h"
#include "platform/process.h"
#include "platform/wide_text.h"

namespace kc32 {

namespace {

bool ensure_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one, as every lower one is open.
        int opened = ::_wopen(L"NUL", _O_RDWR | _O_BINARY | _O_NOINHERIT);
        if (opened != fd) {
            if (opened >= 0) ::_close(opened);
            return false;
        }
    }
    return true;
}

}  // namespace

bool prepare_process() {
    if (!ensure_standard_descriptors()) return false;
    // Line ends are written as the compiler makes them: no carriage return is added.
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
    return true;
}

std::vector<std::string> process_arguments(int argc, char** argv) {
    // The narrow arguments of the C library hold only what the ANSI code page can say.
    const wchar_t* line = ::GetCommandLineW();
    if (line == nullptr) return {argv, argv + argc};
    return split_command_line(narrow(line));
}

Io process_io() {
    Io io;
    const intptr_t out = ::_get_osfhandle(1);
    io.stdout_is_char_device = out != -1 && ::GetFileType(reinterpret_cast<HANDLE>(out)) == FILE_TYPE_CHAR;
    io.self_path = own_executable_path();
    return io;
}

}  // namespace kc32
