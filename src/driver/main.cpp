#include <csignal>
#include <string>
#include <vector>

#include "driver/run.h"

int main(int argc, char** argv) {
    // Past a file-size limit a write must fail with an error we report, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv, argv + argc);
    kc32::Io io = kc32::process_io();
    return kc32::run(args, io);
}
