// Runs one whole compilation of the input bytes as a source file. Any crash, hang, leak or
// sanitizer report is a bug; diagnostics and exit codes are the normal outcome.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/run.h"

namespace {

std::string work_dir() {
    static std::string dir = [] {
        char templ[] = "/tmp/kc32-fuzz-XXXXXX";
        const char* made = ::mkdtemp(templ);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source = work_dir() + "/input.s";
    FILE* f = std::fopen(source.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    std::string out;
    kc32::Io io;
    io.capture = &out;
    std::vector<std::string> args = {"kc32", "-q", source};
    kc32::run(args, io);
    return 0;
}
