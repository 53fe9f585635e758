/*
 * Readies the process for a run and describes it in an Io; prepare_process has to come before any
 * file is opened.
 */
#include "platform/io.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/process.h"

namespace kc32 {

namespace {

bool ensure_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one, as every lower one is open.
        int opened = ::open("/dev/null", O_RDWR);
        // With 0 and 2 open and 1 closed, open returns 1; any other number is given back and
        // counts as failure.
        if (opened != fd) {
            if (opened >= 0) ::close(opened);
            return false;
        }
    }
    return true;
}

}  // namespace

bool prepare_process() {
    if (!ensure_standard_descriptors()) return false;
    // The signal's default action ends the process; when it is ignored, the write fails with
    // EFBIG, which os_write_once reports as a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
}

std::vector<std::string> process_arguments(int argc, char** argv) { return {argv, argv + argc}; }

Io process_io() {
    Io io;
    io.stdout_is_char_device = ::isatty(1) == 1;
    io.self_path = own_executable_path();
    return io;
}

}  // namespace kc32
