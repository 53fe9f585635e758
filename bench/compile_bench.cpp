// A whole compilation in-process of a generated program that fills most of the code image.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "driver/run.h"
#include "program_generator.h"

namespace {

// Procedures in the generated program: enough to fill most of the 65,504-byte image.
constexpr int kProcedures = 325;

struct Program {
    std::string dir;
    std::string path;
    long lines = 0;
};

const Program& program() {
    static Program p = [] {
        Program q;
        char templ[] = "/tmp/kc32-compile-bench-XXXXXX";
        q.dir = ::mkdtemp(templ) ? templ : "/tmp";
        q.path = q.dir + "/big.s";
        std::string text = kc32::bench::generate_program(kProcedures);
        for (char ch : text) q.lines += ch == '\n';
        FILE* f = std::fopen(q.path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return q;
    }();
    return p;
}

void BM_CompileProgram(benchmark::State& state) {
    const Program& p = program();
    std::vector<std::string> args = {"kc32", "-q", p.path};
    int code = 0;
    for (auto _ : state) {
        std::string out;
        kc32::Io io;
        io.capture = &out;
        code = kc32::run(args, io);
        if (code != 0) {
            state.SkipWithError(out.c_str());
            break;
        }
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(p.lines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines"] = static_cast<double>(p.lines);
}
BENCHMARK(BM_CompileProgram)->Unit(benchmark::kMillisecond);

}  // namespace
