#include <csignal>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/interrupts.h"
#include "platform/io.h"

int main(int argc, char** argv) {
    // Every file the run opens must get a descriptor above the standard streams.
    if (!kc32::ensure_standard_descriptors()) return 2;
    // Past a file-size limit a write must fail with an error we report, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    kc32::remove_work_files_on_interrupt();
    std::vector<std::string> args(argv, argv + argc);
    kc32::Io io = kc32::process_io();
    return kc32::run(args, io);
}
