#include "platform/io.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/process.h"

namespace kc32 {

void io_write(Io& io, std::string_view text) {
    if (io.capture) {
        io.capture->append(text);
        return;
    }
    while (!text.empty()) {
        ssize_t n = ::write(io.out_fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool io_read_line(Io& io, std::string& line) {
    line.clear();
    bool got_any = false;
    char ch;
    for (;;) {
        ssize_t n = ::read(io.in_fd, &ch, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return got_any;
        got_any = true;
        if (ch == '\n') break;
        line.push_back(ch);
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return true;
}

bool ensure_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one, as every lower one is open.
        int opened = ::open("/dev/null", O_RDWR);
        if (opened != fd) {
            if (opened >= 0) ::close(opened);
            return false;
        }
    }
    return true;
}

Io process_io() {
    Io io;
    io.stdout_is_char_device = ::isatty(1) == 1;
    io.self_path = own_executable_path();
    return io;
}

}  // namespace kc32
