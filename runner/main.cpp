// kcrun: runs compiled Kel macros without the editor, and checks compiled files.
#include <cstdio>
#include <string>
#include <vector>

#include "kcrun.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return kcrun::run_kcrun(args, stdout, stderr);
}
