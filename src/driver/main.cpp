#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/interrupts.h"
#include "platform/io.h"

int main(int argc, char** argv) {
    // The standard streams, before any file is opened.
    if (!kc32::prepare_process()) return 2;
    kc32::remove_work_files_on_interrupt();
    std::vector<std::string> args = kc32::process_arguments(argc, argv);
    kc32::Io io = kc32::process_io();
    return kc32::run_process(args, io);
}
