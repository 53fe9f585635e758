// A whole compilation of a generated program that fills most of the code image: in-process,
// and as a process of its own (start-up, reading, writing and exit included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "driver/run.h"
#include "program_generator.h"
#include "work_dir.h"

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
        q.dir = kc32::bench::work_dir();
        q.path = kc32::bench::work_path("big.s");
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

// Spawns `args` once per iteration with its console output thrown away and waits for it; the
// run must end with exit code 0.
void spawn_each_iteration(benchmark::State& state, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not end with exit code 0");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The compiler as a user runs it: spawned, its console output thrown away, waited for. (Its
// peak resident size is measured with /usr/bin/time -v, not here: a spawned child's figure on
// Linux includes the memory of the process that spawned it.)
void BM_CompileProcess(benchmark::State& state) {
    spawn_each_iteration(state, {KC32_BINARY, "-q", program().path});
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(program().lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the machine charges a run of the compiler before any compiling: a static process that
// reads the same source, touches as many fresh heap pages (about 40 beyond the start-up's)
// and writes an image of the same size (65,504 bytes at most) in the same way.
void BM_ProcessFloor(benchmark::State& state) {
    const Program& p = program();
    spawn_each_iteration(state, {KC32_IO_FLOOR, p.path, p.dir + "/floor.mac", "63850", "40"});
}
BENCHMARK(BM_ProcessFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
