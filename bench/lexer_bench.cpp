// Lexer throughput on a large generated source: every token of the file, as the compiler
// reads it (file input, character classes, identifiers through the keyword table).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/compilation.h"
#include "frontend/lexer.h"
#include "frontend/source.h"

namespace {

// A source of about `bytes` bytes made of typical Kel text.
std::string make_source(std::size_t bytes) {
    static const char* const kChunk =
        "// Moves the cursor to the start of the next word, skipping blanks.\n"
        "integer proc NextWordStart(integer count, string delimiters)\n"
        "    integer i = 0, found = FALSE\n"
        "    string line[255] = \"\"\n"
        "    /* the loop below runs at most count times */\n"
        "    while i < count and not found\n"
        "        if CurrChar() == Asc(' ') or Pos(Chr(CurrChar()), delimiters) <> 0\n"
        "            found = Right() and (CurrCol() >= 0x10 or i mod 7 == 3)\n"
        "        elseif CurrLineLen() <= 255h\n"
        "            line = line + 'word ' + Str(i)\n"
        "        endif\n"
        "        i = i + 1\n"
        "    endwhile\n"
        "    return (found)\n"
        "end\n"
        "\n"
        "<Alt X> Exit()\n"
        "keydef Standard\n"
        "    <Ctrl Q> NextWordStart(_DEFAULT_, \" \\t.,;\")\n"
        "end\n";
    std::string s;
    s.reserve(bytes + 1024);
    while (s.size() < bytes) s += kChunk;
    return s;
}

struct Fixture {
    std::string dir;
    std::string path;
    std::size_t size = 0;

    Fixture() {
        char templ[] = "/tmp/kc32-bench-XXXXXX";
        dir = ::mkdtemp(templ);
        path = dir + "/big.s";
        std::string text = make_source(16u << 20);
        size = text.size();
        std::ofstream(path, std::ios::binary) << text;
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_LexWholeFile(benchmark::State& state) {
    static Fixture fixture;
    std::string out;
    kc32::Io io;
    io.capture = &out;
    std::size_t tokens = 0;
    for (auto _ : state) {
        kc32::Compilation c(io);
        c.options.quiet = true;
        kc32::open_source(c, fixture.path);
        while (kc32::next_token(c) != 89) ++tokens;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fixture.size));
    state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LexWholeFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
