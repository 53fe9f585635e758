// How the cost of a compilation grows with its input, shape by shape: each shape of
// shape_generator.h is compiled in-process at its largest count and at a quarter of it, and
// the ratio of the two times is reported at the end. A linear cost gives a ratio near 4; a
// cost growing with the square of the input gives 16.
//
//   kc32_scaling [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/run.h"
#include "shape_generator.h"

namespace {

using kc32::bench::ShapeInfo;

// The programs live in a directory of their own, which is the working directory while the
// benchmarks run (the include shape names its included file without a directory), and which
// is removed at the end.
struct Workspace {
    std::filesystem::path dir;
    std::filesystem::path previous;

    Workspace() {
        char templ[] = "/tmp/kc32-scaling-XXXXXX";
        if (::mkdtemp(templ) == nullptr) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        dir = templ;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        write(std::string(kc32::bench::kIncludedName), std::string(kc32::bench::kIncludedText));
    }
    ~Workspace() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(dir, ignored);
    }
    static void write(const std::string& name, const std::string& text) {
        FILE* f = std::fopen(name.c_str(), "wb");
        if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::exit(2);
        std::fclose(f);
    }
};

void compile_shape(benchmark::State& state, const ShapeInfo* info) {
    const int n = static_cast<int>(state.range(0));
    const std::string name = std::string(info->name) + "_" + std::to_string(n) + ".s";
    Workspace::write(name, kc32::bench::generate_shape(info->shape, n));
    std::vector<std::string> args = {"kc32", "-q", name};
    for (auto _ : state) {
        std::string out;
        kc32::Io io;
        io.capture = &out;
        if (kc32::run(args, io) != 0) {
            state.SkipWithError(out.c_str());
            break;
        }
    }
    state.counters["count"] = n;
}

// The console report, followed by the ratio of the two sizes of every shape.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            times_[name].push_back(r.GetAdjustedCPUTime());
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nCPU time at the largest count over the time at a quarter of it (linear: 4):\n");
        for (const auto& [name, t] : times_)
            if (t.size() == 2 && t[0] > 0) std::printf("  %-30s %6.2f\n", name.c_str(), t[1] / t[0]);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    Workspace workspace;
    for (const ShapeInfo& info : kc32::bench::kShapes) {
        const std::string name = "scaling/" + std::string(info.name);
        benchmark::RegisterBenchmark(name.c_str(), compile_shape, &info)
            ->Arg(info.largest / 4)
            ->Arg(info.largest)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
