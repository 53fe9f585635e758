// The interpreter's speed: a tight integer loop compiled by kc32 and run by kcrun in-process,
// reported as instructions per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run.h"
#include "machine.h"
#include "output/macro_reader.h"
#include "program.h"
#include "work_dir.h"

namespace {

// Compiles a fixed loop once, through a source file in the scratch directory, and keeps the loaded
// program for the whole process. Each timed iteration then loads that program's image into a new
// machine and runs one procedure to its return. Machine set-up and image loading are therefore
// part of the measured time, while compiling is not.
constexpr int kIterations = 1'000'000;

// Sums the numbers below a limit with a while loop: loads, stores, compares, adds and jumps.
constexpr const char* kSource =
    "proc Main()\n"
    "  integer i, sum\n"
    "  i = 0\n"
    "  sum = 0\n"
    "  while i < 1000000\n"
    "    sum = sum + (i & 7)\n"
    "    i = i + 1\n"
    "  endwhile\n"
    "end\n";

const kcrun::Program& loop_program() {
    static const kcrun::Program p = [] {
        const std::string path = kc32::bench::work_path("loop.s");
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(kSource, f);
        std::fclose(f);
        std::string out;
        kc32::Io io;
        io.capture = &out;
        kc32::run({"kc32", "-q", path}, io);
        std::vector<std::uint8_t> bytes;
        std::string error;
        kc32::read_whole_file(kc32::bench::work_path("loop.mac"), bytes, error);
        return kcrun::load_program(bytes);
    }();
    return p;
}

void BM_IntegerLoop(benchmark::State& state) {
    const kcrun::Program& p = loop_program();
    // A negative entry has to stop here: the unsigned cast below would turn -1 into 4294967295.
    if (p.image.empty() || p.specials[0] < 0) {
        state.SkipWithError("the loop program did not compile");
        return;
    }
    std::uint64_t steps = 0;
    for (auto _ : state) {
        kcrun::Machine m;
        kcrun::load_machine(m, p.image);
        if (kcrun::run_procedure(m, static_cast<std::uint32_t>(p.specials[0]), {}) != kcrun::Outcome::Returned) {
            state.SkipWithError(m.error.c_str());
            return;
        }
        steps = m.steps;
    }
    state.counters["instructions"] = static_cast<double>(steps);
    // The library multiplies this figure by the iteration count before dividing by time, so the
    // steps of one run are enough.
    state.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate);
    // The loop limit is written out again inside kSource; this counter holds only while both
    // numbers agree.
    state.counters["loop iterations"] = kIterations;
}
BENCHMARK(BM_IntegerLoop)->Unit(benchmark::kMillisecond);

}  // namespace
