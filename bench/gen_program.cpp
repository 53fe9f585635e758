// Writes a benchmark program to standard output: gen_program [procedures], or
// gen_program keys [assignments] for a source of key assignments.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "key_program_generator.h"
#include "program_generator.h"

int main(int argc, char** argv) {
    std::string text;
    if (argc > 1 && std::strcmp(argv[1], "keys") == 0)
        text = kc32::bench::generate_key_program(argc > 2 ? std::atoi(argv[2]) : 2000);
    else
        text = kc32::bench::generate_program(argc > 1 ? std::atoi(argv[1]) : 400);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
