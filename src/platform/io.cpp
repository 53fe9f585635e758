/*
 * Sends console text to memory or a descriptor, and reads input one byte at a time so that nothing
 * beyond the line feed is consumed.
 */
#include "platform/io.h"

#include "platform/os_files.h"

namespace kc32 {

void io_write(Io& io, std::string_view text) {
    if (io.capture) {
        io.capture->append(text);
        return;
    }
    bool full = false;
    os_write(io.out_fd, text.data(), text.size(), full);
}

bool io_read_line(Io& io, std::string& line) {
    line.clear();
    bool got_any = false;
    char ch;
    for (;;) {
        // A last line without a line feed still counts as a line.
        if (os_read_once(io.in_fd, &ch, 1) <= 0) return got_any;
        got_any = true;
        if (ch == '\n') break;
        line.push_back(ch);
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return true;
}

}  // namespace kc32
