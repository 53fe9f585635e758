// Writes a program of one shape to standard output: gen_shape <shape> <count>. The include
// shape needs the included file beside it: gen_shape --included prints its text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shape_generator.h"

int main(int argc, char** argv) {
    using namespace kc32::bench;
    if (argc == 2 && std::string_view(argv[1]) == "--included") {
        std::fwrite(kIncludedText.data(), 1, kIncludedText.size(), stdout);
        return 0;
    }
    if (argc == 3) {
        for (const ShapeInfo& info : kShapes) {
            if (info.name != argv[1]) continue;
            std::string text = generate_shape(info.shape, std::atoi(argv[2]));
            std::fwrite(text.data(), 1, text.size(), stdout);
            return 0;
        }
    }
    std::fprintf(stderr, "usage: gen_shape <shape> <count> | gen_shape --included\nshapes:");
    for (const ShapeInfo& info : kShapes) std::fprintf(stderr, " %.*s", static_cast<int>(info.name.size()), info.name.data());
    std::fprintf(stderr, "\n");
    return 2;
}
