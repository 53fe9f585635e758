// Runs whole compilations of the input bytes as a source file and checks what every run must
// leave behind. Any crash, hang, leak, sanitizer report or broken invariant is a bug;
// diagnostics and exit codes 0 to 2 are the normal outcome.
//
// The first byte also picks how the input is compiled, so that those paths are fuzzed too:
// bit 0 compiles it as a system source (".si"), bit 1 adds -v, bit 2 adds -m.
//
// Invariants, checked after every run:
// - exit code 2: no compiled file, and an older one planted before the run is gone; no map file;
// - exit code 0 or 1: a complete compiled file whose header and section sizes agree with its
//   length, and whose dollar table unpacks to exactly its size; with -m a map file whose lines
//   all end in CR LF and whose last line is the total; with -v, the debugger information
//   after the code reads to the end of the file without a problem (and without -v there is none);
// - no work file is left in the folder;
// - the same input compiled again gives the same exit code, console text and file bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <span>
#include <string>
#include <vector>

#include "driver/run.h"
#include "output/compiled_macro.h"
#include "output/debug_reader.h"
#include "output/macro_reader.h"
#include "ui/config_area.h"
#include "ui/text_packing.h"

namespace {

std::string work_dir() {
    static std::string dir = [] {
        char templ[] = "/tmp/kc32-fuzz-XXXXXX";
        const char* made = ::mkdtemp(templ);
        if (!made) std::abort();
        return std::string(made);
    }();
    return dir;
}

[[noreturn]] void broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "kc32_fuzz: invariant broken: %s %s\n", what, detail.c_str());
    std::abort();
}

bool write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The file's bytes; false when it does not exist.
bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

// Work files are hidden names ending in ".kc32tmp"; none may outlive a run.
void check_no_work_file(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.size() > 8 && name.ends_with(".kc32tmp")) {
            ::closedir(d);
            broken("work file left:", name);
        }
    }
    ::closedir(d);
}

// A compiled user interface: the configuration area (kind 1), the dollar area, whose size the
// area does not record, then the tables and the code image its section table describes.
// Any other kind of area is left to read_macro_file, which reports it.
bool check_interface(const std::vector<std::uint8_t>& file, bool debug_info) {
    if (!kc32::is_interface_file(file)) return false;
    auto u16 = [&](int at) { return static_cast<std::size_t>(file[static_cast<std::size_t>(at)] | file[static_cast<std::size_t>(at) + 1] << 8); };
    const std::size_t tables = u16(kc32::kAreaSectionsAt);
    const std::size_t code = u16(kc32::kAreaSectionsAt + 12);
    const std::size_t end = static_cast<std::size_t>(kc32::editor::kAreaSize) + tables + code;
    if (end > file.size()) broken("interface file shorter than its section table says");
    if (debug_info && kc32::find_debug_info(file, end) == std::string::npos)
        broken("interface file without well-formed debugger information at its end");
    return true;
}

void check_complete(const std::vector<std::uint8_t>& file, bool debug_info) {
    if (check_interface(file, debug_info)) return;
    kc32::MacroFileView v = kc32::read_macro_file(file);
    if (!v.problems.empty()) broken("damaged compiled file:", v.problems.front());
    std::size_t expected = kc32::kMacroHeaderSize + static_cast<std::size_t>(v.dollar_area_size);
    for (const kc32::StoredSection& s : v.sections) expected += static_cast<std::size_t>(s.size);
    // Debugger information, with -v, follows the sections; nothing else may.
    if (!debug_info && file.size() != expected)
        broken("compiled file length disagrees with its header:",
               std::to_string(file.size()) + " bytes, " + std::to_string(expected) + " described");
    if (file.size() < expected) broken("compiled file shorter than its header says");
    // The further dollar lines unpack, and take the whole table.
    std::vector<std::string> lines;
    std::size_t used = 0;
    std::string problem;
    if (!kc32::unpack_text_lines(v.dollar_table, lines, used, problem)) broken("dollar table:", problem);
    if (used != v.dollar_table.size()) broken("dollar table: bytes after the packed lines");
    if (debug_info) {
        const kc32::DebugInfoView d = kc32::read_debug_info(v.trailing);
        if (!d.has_head || !d.problems.empty())
            broken("damaged debugger information:", d.problems.empty() ? "" : d.problems.front());
    }
}

// A complete map file: CR LF after every line, none elsewhere, the total last.
void check_map(const std::vector<std::uint8_t>& map) {
    const std::string text(map.begin(), map.end());
    for (std::size_t at = text.find_first_of("\r\n"); at != std::string::npos; at = text.find_first_of("\r\n", at + 2))
        if (text.compare(at, 2, "\r\n") != 0) broken("map file line end is not CR LF");
    const std::size_t last = text.rfind("\r\nTotal ");
    if (!text.starts_with("Map file of: ") || last == std::string::npos || text.find("\r\n", last + 2) != text.size() - 2)
        broken("map file incomplete");
}

struct Outcome {
    int exit_code = 0;
    std::string console;
    bool has_macro = false;
    std::vector<std::uint8_t> macro;
    bool has_map = false;
    std::vector<std::uint8_t> map;
};

// One run over the source, with an outdated compiled file planted under the output name.
Outcome compile(const std::vector<std::string>& args, const std::string& macro, const std::string& map,
                bool debug_info) {
    static const std::uint8_t kStale[] = {'s', 't', 'a', 'l', 'e'};
    if (!write_file(macro, kStale)) std::abort();
    std::remove(map.c_str());
    Outcome o;
    kc32::Io io;
    io.capture = &o.console;
    o.exit_code = kc32::run(args, io);
    o.has_macro = read_file(macro, o.macro);
    o.has_map = read_file(map, o.map);
    if (o.has_map) {
        if (o.exit_code == 2) broken("a failed run left a map file");
        check_map(o.map);
    }

    if (o.exit_code < 0 || o.exit_code > 2) broken("exit code", std::to_string(o.exit_code));
    if (o.exit_code == 2 && o.has_macro) broken("a failed run left a compiled file");
    if (o.exit_code < 2) {
        if (!o.has_macro) broken("a successful run left no compiled file");
        check_complete(o.macro, debug_info);
    }
    check_no_work_file(work_dir());
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const unsigned choice = size ? data[0] : 0;
    const bool system = choice & 1;
    const bool debug_info = choice & 2;
    const bool map = choice & 4;

    const std::string dir = work_dir();
    const std::string source = dir + (system ? "/input.si" : "/input.s");
    const std::string macro = dir + "/input.mac";
    const std::string map_file = dir + "/input.map";
    if (!write_file(source, {data, size})) return 0;

    std::vector<std::string> args = {"kc32", "-q"};
    if (debug_info) args.push_back("-v");
    if (map) args.push_back("-m");
    args.push_back(source);

    Outcome first = compile(args, macro, map_file, debug_info);
    Outcome second = compile(args, macro, map_file, debug_info);
    if (map && first.exit_code < 2 && !first.has_map) broken("a successful run with -m left no map file");
    if (first.exit_code != second.exit_code || first.console != second.console || first.macro != second.macro ||
        first.map != second.map)
        broken("the same input compiled twice gave different results");

    std::remove(source.c_str());
    std::remove(macro.c_str());
    std::remove(map_file.c_str());
    return 0;
}
