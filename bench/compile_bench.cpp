// A whole compilation of a generated program that fills most of the code image: in-process,
// and as a process of its own (start-up, reading, writing and exit included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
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

extern "C" char** environ;

// The compiler as a user runs it: spawned, its console output thrown away, waited for. (Its
// peak resident size is measured with /usr/bin/time -v, not here: a spawned child's figure on
// Linux includes the memory of the process that spawned it.)
void BM_CompileProcess(benchmark::State& state) {
    const Program& p = program();
    std::string binary = KC32_BINARY;
    std::string quiet = "-q";
    std::string source = p.path;
    char* argv[] = {binary.data(), quiet.data(), source.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the compiler");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the compiler did not end with exit code 0");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(p.lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
