// The floor under a whole-process compilation: a static program that does what kc32 does around
// compiling and nothing else. It reads the source in the same 16 KB blocks, touches as many
// fresh heap pages as the compiler does, writes an image of the given size to a work file beside
// the output and renames it over the output. Timing it next to the compiler shows how much of a
// run is the machine's price for starting a process, reading, writing and faulting pages in.
//
//   kc32_io_floor <source> <output> <image bytes> <heap pages>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: kc32_io_floor <source> <output> <image bytes> <heap pages>\n");
        return 2;
    }
    const std::string output = argv[2];
    const std::size_t image = std::strtoul(argv[3], nullptr, 10);
    const std::size_t pages = std::strtoul(argv[4], nullptr, 10);

    std::vector<unsigned char> heap(pages * 4096 + image);  // zeroed: every page is touched
    int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (in < 0) return 1;
    std::vector<unsigned char> block(16384);
    long total = 0;
    for (long n; (n = ::read(in, block.data(), 16383)) > 0;) total += n;
    ::close(in);

    const std::string work = output + ".floor-work";
    int out = ::open(work.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) return 1;
    const bool written = ::write(out, heap.data(), image) == static_cast<long>(image);
    const bool renamed = written && ::rename(work.c_str(), output.c_str()) == 0;
    ::close(out);
    if (!renamed) ::unlink(work.c_str());
    return renamed && total > 0 ? 0 : 1;
}
