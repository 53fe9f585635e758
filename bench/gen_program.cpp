// Writes the benchmark program to standard output: gen_program [procedures]
#include <cstdio>
#include <cstdlib>

#include "program_generator.h"

int main(int argc, char** argv) {
    int procedures = argc > 1 ? std::atoi(argv[1]) : 400;
    std::string text = kc32::bench::generate_program(procedures);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
