// A whole in-process compilation of a generated source of key assignments, at two sizes: the
// time per assignment should not grow with the number of assignments.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/run.h"
#include "key_program_generator.h"

namespace {

std::string write_key_program(int assignments) {
    char templ[] = "/tmp/kc32-keys-bench-XXXXXX";
    const std::string dir = ::mkdtemp(templ) ? templ : "/tmp";
    const std::string path = dir + "/keys" + std::to_string(assignments) + ".s";
    const std::string text = kc32::bench::generate_key_program(assignments);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

void BM_CompileKeys(benchmark::State& state) {
    const int assignments = static_cast<int>(state.range(0));
    const std::string path = write_key_program(assignments);
    std::vector<std::string> args = {"kc32", "-q", path};
    for (auto _ : state) {
        std::string out;
        kc32::Io io;
        io.capture = &out;
        if (kc32::run(args, io) > 1) {
            state.SkipWithError(out.c_str());
            break;
        }
    }
    state.counters["assignments/s"] =
        benchmark::Counter(static_cast<double>(assignments), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileKeys)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
