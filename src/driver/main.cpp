#include <string>
#include <vector>

#include "driver/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    kc32::Io io = kc32::process_io();
    return kc32::run(args, io);
}
