// Lexer throughput on a generated Kel source of about 10 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "compilation.h"
#include "frontend/keywords.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "work_dir.h"

namespace {

// A realistic mix: declarations, statements, calls, strings, numbers, comments, named constants.
std::string make_source(std::size_t target_bytes) {
    std::string s;
    // The loop checks the size only between procedures, so the text can pass the target by part of
    // one; the extra 4096 bytes take that up without a reallocation.
    s.reserve(target_bytes + 4096);
    int n = 0;
    while (s.size() < target_bytes) {
        ++n;
        s += "// procedure number " + std::to_string(n) + "\n";
        s += "proc Work" + std::to_string(n) + "(integer count, string name, var string result)\n";
        s += "  integer i, total\n  string buffer[80]\n";
        s += "  /* sum the first values\n     and build a text */\n";
        s += "  total = 0\n";
        s += "  for i = 1 to count by 2\n";
        s += "    total = total + i * 3 - (i shr 1) mod 7\n";
        // Numbers appear with a prefix (0x7FFF), with a suffix (10h, and 1011b below) and plain,
        // so that several number forms are lexed.
        s += "    if total >= 0x7FFF and not isAlpha(name) or i <> 10h\n";
        s += "      buffer = buffer + \"item \" + str(i) + 'x'\n";
        s += "    elseif total == 1011b\n      Message(\"done: \", name, _QUIET_)\n";
        s += "    endif\n  endfor\n";
        s += "  result = SubStr(buffer, 1, length(buffer)) + name[1..3]\n";
        s += "end Work" + std::to_string(n) + "\n\n";
    }
    return s;
}

const std::string& source_path() {
    // Runs once, on the first call, which BM_Lexer makes before its loop, so generating and
    // writing the text is not timed.
    static std::string path = [] {
        std::string p = kc32::bench::work_path("lexer.s");
        std::string text = make_source(10u * 1024 * 1024);
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_Lexer(benchmark::State& state) {
    const std::string& path = source_path();
    // Both totals run on across the iterations, because the byte and token rates are worked out
    // from the sum over the whole run.
    std::size_t bytes = 0;
    long tokens = 0;
    for (auto _ : state) {
        std::string out;
        kc32::Io io;
        io.capture = &out;
        // A new Compilation lets each pass read the file from its start; filling the keywords and
        // opening the source are timed too.
        kc32::Compilation c(io);
        c.options.quiet = true;
        kc32::init_keywords(c);
        kc32::open_source(c, path);
        while (kc32::next_token(c) != kc32::tok::EndOfFile) ++tokens;
        // Adds the file's length once per pass, so ten passes count ten times its size.
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        bytes += static_cast<std::size_t>(std::ftell(f));
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Lexer)->Unit(benchmark::kMillisecond);

}  // namespace
