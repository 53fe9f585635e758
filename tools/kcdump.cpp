// kcdump: lists a compiled macro file - its header, dollar area, section table, publics and
// a disassembly of its code image - one item per line. See docs/kcdump.md.
// Each section of the file has one print function; main calls them in file order.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/disassemble.h"
#include "codegen/instructions.h"
#include "kcdump_config.h"
#include "kcdump_debug.h"
#include "kcdump_help.h"
#include "kcdump_menus.h"
#include "kcdump_tables.h"
#include "kcdump_text.h"
#include "output/burn_in.h"
#include "output/debug_reader.h"
#include "output/macro_reader.h"
#include "platform/io.h"
#include "ui/config_area.h"

namespace {

using kcdump::escaped;
using kcdump::hex;
using kcdump::quoted;

using kc32::MacroFileView;

constexpr const char* kUsage =
    "usage: kcdump [--start=ADDR] [--hex] [--source] [--menu=ADDR]... [--helpdef=ADDR]... [--datadef=ADDR]... FILE\n"
    "       kcdump --find-area [--hex] FILE\n"
    "       kcdump --help\n"
    "  --start=ADDR, -s ADDR  disassemble from image address ADDR (decimal, or hexadecimal with 0x)\n"
    "  --hex                  show the code image as hexadecimal bytes instead of instructions\n"
    "  --source               show the recorded source lines beside the instructions (needs -v output)\n"
    "  --menu=ADDR            decode the menu record at image address ADDR (the main menu's is decoded always)\n"
    "  --find-area            list the first configuration area found anywhere in FILE (an editor's\n"
    "                         executable) and the interface burned in after it\n"
    "  --helpdef=ADDR         decode the help section at image address ADDR\n"
    "  --datadef=ADDR         decode the data section at image address ADDR\n"
    "  --help, -h             show this text\n";

struct Settings {
    std::string file;
    long start = 0;
    bool hex = false;   // the code image as bytes: for images that hold data
    bool source = false;  // source lines beside the instructions, from the debugger information
    bool help = false;
    bool find_area = false;  // FILE is any file holding a configuration area
    std::vector<long> menus;  // image addresses of menu records to decode
    std::vector<long> helps;  // image addresses of help sections to decode
    std::vector<long> datas;  // image addresses of data sections to decode
};

// Names of image addresses, in the order they are listed: the header's special procedures,
// then the procedure entries of the publics list (the main entry only where it is not the
// header's Main already). Debugger information, when read, adds the names of the rest.
using Labels = std::map<long, std::vector<std::string>>;

// Decimal, or hexadecimal after "0x"; false for anything else or a value out of range.
bool parse_address(std::string_view text, long& value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 8) return false;
    long v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return false;
        v = v * base + d;
    }
    value = v;
    return true;
}

// One more address for a list of places to decode.
bool parse_address_into(std::string_view text, std::vector<long>& list) {
    long address = 0;
    if (!parse_address(text, address)) return false;
    list.push_back(address);
    return true;
}

bool parse_arguments(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view address;
        if (arg.starts_with("--start=")) {
            address = arg.substr(8);
        } else if (arg == "-s" || arg == "--start") {
            if (++i >= argc) return false;
            address = argv[i];
        } else if (arg.starts_with("--menu=")) {
            if (!parse_address_into(arg.substr(7), s.menus)) return false;
            continue;
        } else if (arg.starts_with("--helpdef=")) {
            if (!parse_address_into(arg.substr(10), s.helps)) return false;
            continue;
        } else if (arg.starts_with("--datadef=")) {
            if (!parse_address_into(arg.substr(10), s.datas)) return false;
            continue;
        } else if (arg == "--hex") {
            s.hex = true;
            continue;
        } else if (arg == "--find-area") {
            s.find_area = true;
            continue;
        } else if (arg == "--source") {
            s.source = true;
            continue;
        } else if (arg == "--help" || arg == "-h") {
            s.help = true;
            return true;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            if (!s.file.empty()) return false;
            s.file = arg;
            continue;
        }
        if (!parse_address(address, s.start)) return false;
    }
    return !s.file.empty();
}

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// 16 bytes a line: two spaces, the offset, two spaces, the bytes.
void print_hex_dump(std::span<const std::uint8_t> bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        std::string line = "  " + hex(at, 4) + " ";
        for (std::size_t i = at; i < bytes.size() && i < at + 16; ++i) line += " " + hex(bytes[i], 2);
        std::printf("%s\n", line.c_str());
    }
}

std::string position_text(std::int32_t position) {
    if (position == -1) return "none";
    if (position >= 0 && position <= 0xFFFF) return hex(static_cast<unsigned long>(position), 4);
    return "invalid " + std::to_string(position);
}

const char* entry_kind_word(int kind) {
    switch (kind) {
        case 0: return "public";
        case 1: return "main";
        case 2: return "protected";
        default: return nullptr;
    }
}

const char* const kSpecialNames[4] = {"Main", "WhenLoaded", "WhenPurged", "MainMenu"};

void print_header(const MacroFileView& v) {
    std::string sig;
    for (std::uint8_t b : v.signature) sig += (sig.empty() ? "" : " ") + hex(b, 2);
    std::printf("signature: %s\n", sig.c_str());
    std::printf("version: 0x%s\n", hex(static_cast<unsigned long>(v.version), 4).c_str());
    std::printf("kind: %d\n", v.kind);
    for (std::size_t i = 0; i < 4; ++i)
        std::printf("%s: %s\n", kSpecialNames[i], position_text(v.specials[i]).c_str());
    for (std::size_t i = 0; i < 3; ++i)
        std::printf("section %zu: size %d, offset %d\n", i, v.sections[i].size, v.sections[i].offset);
    std::printf("dollar area: %d bytes, text %lu\n", v.dollar_area_size,
                static_cast<unsigned long>(v.dollar_text_size));
}

void print_dollar_area(const MacroFileView& v, std::vector<std::string>& problems) {
    std::printf("dollar text: \"%s\"\n", escaped(v.dollar_text).c_str());
    std::printf("dollar table: %zu bytes\n", v.dollar_table.size());
    print_hex_dump(v.dollar_table);
    if (v.dollar_table.empty()) return;
    const std::size_t used = print_packed_lines(v.dollar_table, 0, "dollar table", problems);
    if (used != 0 && used != v.dollar_table.size())
        problems.push_back("dollar table: " + std::to_string(v.dollar_table.size() - used) +
                           " bytes after the packed lines");
}

void print_tables(const MacroFileView& v, std::vector<std::string>& problems) {
    std::printf("tables: %zu bytes\n", v.tables.size());
    print_hex_dump(v.tables);
    print_key_tables(v.tables, problems);
}

void print_publics(const MacroFileView& v) {
    std::printf("publics: %zu bytes, size field %d, count field %d\n", v.publics.size(), v.publics_size_field,
                v.publics_count_field);
    for (const kc32::PublicRecord& e : v.entries) {
        const char* word = entry_kind_word(e.kind);
        std::string kind = word ? word : "kind " + std::to_string(e.kind);
        std::printf("entry %s %s %s%s\n", hex(static_cast<unsigned long>(e.position), 4).c_str(), kind.c_str(),
                    escaped(bytes_of(e.name)).c_str(), e.reserved_zero ? "" : " (reserved bytes not zero)");
    }
}

Labels collect_labels(const MacroFileView& v, const kc32::DebugInfoView& debug) {
    Labels labels;
    for (std::size_t i = 0; i < 4; ++i)
        if (v.specials[i] >= 0 && v.specials[i] <= 0xFFFF) labels[v.specials[i]].push_back(kSpecialNames[i]);
    for (const kc32::PublicRecord& e : v.entries) {
        if (e.kind == 1 && e.position == v.specials[0]) continue;
        labels[e.position].push_back(escaped(bytes_of(e.name)));
    }
    // The debugger information names every procedure with a body, the unlisted ones too.
    for (const kc32::DebugProcedureRecord& r : debug.procedure_records) {
        if (!r.first_byte || *r.first_byte < 0) continue;
        std::vector<std::string>& names = labels[*r.first_byte];
        const std::string name = escaped(bytes_of(r.name));
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return labels;
}

// The image address a call instruction at `at` reaches, or -1 when it is no call (or is cut
// off by the end of the image).
long call_target(std::span<const std::uint8_t> code, std::size_t at) {
    const int op = code[at];
    if (op != kc32::CALL && op != kc32::CALLMENU && op != kc32::CALLMENUARG) return -1;
    if (code.size() - at < 3) return -1;
    return code[at + 1] | (code[at + 2] << 8);
}

// Disassembles the code image from `start`, with a "name:" line before each labelled address
// and the name of a called procedure after its address; false when `start` lies outside it.
bool print_code(const MacroFileView& v, long start, const Labels& labels, kcdump::LineAnnotations* source) {
    std::printf("code: %zu bytes\n", v.code.size());
    if (start != 0 && static_cast<std::size_t>(start) >= v.code.size()) return false;
    kc32::DisassemblyOptions options;
    options.builtin_name = kc32::catalogue_builtin_name;
    std::string out;
    int at = static_cast<int>(start);
    while (static_cast<std::size_t>(at) < v.code.size()) {
        if (auto label = labels.find(at); label != labels.end())
            for (const std::string& name : label->second) std::printf("%s:\n", name.c_str());
        if (source) kcdump::print_annotations(*source, at);
        out.clear();
        int n = kc32::disassemble_one(v.code, at, options, out);
        if (n <= 0) break;
        if (auto target = labels.find(call_target(v.code, static_cast<std::size_t>(at))); target != labels.end())
            out.insert(out.size() - 1, " " + target->second.front());
        std::fputs(out.c_str(), stdout);
        at += n;
    }
    return true;
}

// The text of the help section "KeyAssignments", whose position a compiled interface records.
void print_key_assignments(std::span<const std::uint8_t> file, std::span<const std::uint8_t> code,
                           std::vector<std::string>& problems) {
    const std::size_t at = kc32::kAreaKeyAssignmentsAt;
    const std::uint32_t position = file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) |
                                   (static_cast<std::uint32_t>(file[at + 3]) << 24);
    if (position == 0xFFFFFFFFu) return;
    std::printf("KeyAssignments %s:\n", position_text(static_cast<std::int32_t>(position)).c_str());
    if (position > code.size()) {
        problems.push_back("KeyAssignments: position " + std::to_string(position) + " lies outside the code image");
        return;
    }
    print_packed_lines(code.subspan(position), position, "KeyAssignments", problems);
}

void print_debug_information(const MacroFileView& v, const kc32::DebugInfoView& debug) {
    std::printf("debugger information: %zu bytes\n", v.trailing.size());
    kcdump::print_debug_records(debug);
}

// An interface as burn-in appends it ("yavui.dat"): the area's header, then the sections.
MacroFileView print_interface_blob(std::span<const std::uint8_t> blob) {
    kc32::AreaBytes header{};
    std::copy_n(blob.begin(), kc32::kAreaHeaderSize, header.begin());
    std::printf("interface: %zu bytes\n", blob.size());
    print_area_header(header);
    return kc32::read_interface_blob(blob);
}

// The first configuration area of any file, and the interface burned in after it when the
// area records one that lies in the file.
MacroFileView find_configuration_area(std::span<const std::uint8_t> file, std::span<const std::uint8_t>& header,
                                      std::vector<std::string>& problems) {
    const kc32::AreaLocation at = kc32::locate_area(file);
    switch (at.result) {
        case kc32::AreaSearch::NotFound:
            problems.push_back("no configuration area");
            return {};
        case kc32::AreaSearch::OtherVersion:
            problems.push_back("configuration area at offset " + std::to_string(at.offset) + " of another version");
            return {};
        case kc32::AreaSearch::CutOff:
            problems.push_back("configuration area at offset " + std::to_string(at.offset) +
                               " cut off by the end of the file");
            return {};
        case kc32::AreaSearch::BadBaseSize:
        case kc32::AreaSearch::Found:
            break;
    }
    kc32::AreaBytes area{};
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at.offset), area.size(), area.begin());
    std::printf("configuration area at offset %zu\n", at.offset);
    print_area_header(area);
    print_area_settings(area);
    if (at.result == kc32::AreaSearch::BadBaseSize) {
        problems.push_back("base size " + std::to_string(at.base_size) + " lies outside the file or inside the area");
        return {};
    }
    const std::size_t length = kc32::area_u32(area, kc32::kAreaInterfaceLengthAt);
    if (at.base_size == 0 || length == 0) return {};
    if (length > file.size() - at.base_size) {
        problems.push_back("burned-in interface of " + std::to_string(length) + " bytes at " +
                           std::to_string(at.base_size) + " runs past the end of the file");
        return {};
    }
    const std::span<const std::uint8_t> blob = file.subspan(at.base_size, length);
    if (!kc32::is_interface_blob(blob)) {
        problems.push_back("the " + std::to_string(length) + " bytes at " + std::to_string(at.base_size) +
                           " are no interface");
        return {};
    }
    std::printf("burned-in interface at offset %lu\n", static_cast<unsigned long>(at.base_size));
    header = blob;
    return print_interface_blob(blob);
}

}  // namespace

int main(int argc, char** argv) {
    // The listing's lines end as written, with no carriage return added on Windows.
    if (!kc32::prepare_process()) return 2;
    Settings settings;
    if (!parse_arguments(argc, argv, settings)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (settings.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::vector<std::uint8_t> file;
    std::string error;
    if (!kc32::read_whole_file(settings.file, file, error)) {
        std::fprintf(stderr, "kcdump: %s: %s\n", settings.file.c_str(), error.c_str());
        return 2;
    }

    std::vector<std::string> problems;
    MacroFileView v;
    bool interface = true;  // headed by a configuration area: no debugger information
    // Where the interface's area header lies: at the start of the file, or of the interface
    // burned into an executable.
    std::span<const std::uint8_t> header = file;
    if (settings.find_area) {
        v = find_configuration_area(file, header, problems);
    } else if (kc32::is_settings_file(file)) {
        kc32::AreaBytes area{};
        std::copy_n(file.begin(), area.size(), area.begin());
        std::printf("settings file\n");
        print_area_header(area);
        print_area_settings(area);
    } else if (kc32::is_interface_file(file)) {
        v = print_interface_file(file, problems);
    } else if (kc32::is_interface_blob(file)) {
        v = print_interface_blob(file);
    } else {
        interface = false;
        v = kc32::read_macro_file(file);
    }
    problems.insert(problems.end(), v.problems.begin(), v.problems.end());
    if (v.has_header) print_header(v);
    if (v.has_dollar_area) print_dollar_area(v, problems);
    if (v.has_tables) print_tables(v, problems);
    if (v.has_publics) print_publics(v);
    kc32::DebugInfoView debug;
    if (!v.trailing.empty()) {
        debug = kc32::read_debug_info(v.trailing);
        problems.insert(problems.end(), debug.problems.begin(), debug.problems.end());
    }
    std::vector<std::string> notes;  // said once, without failing the listing
    kcdump::LineAnnotations annotations;
    if (settings.source && debug.has_head) annotations = kcdump::gather_annotations(debug, settings.file, notes);
    if (v.has_code) {
        if (settings.hex) {
            std::printf("code: %zu bytes\n", v.code.size());
            print_hex_dump(v.code);
        } else if (!print_code(v, settings.start, collect_labels(v, debug),
                               settings.source && debug.has_head ? &annotations : nullptr)) {
            problems.push_back("start address " + std::to_string(settings.start) + " lies outside the code image");
        }
        // A compiled interface says nothing of debugger information unless it holds some.
        if (!interface || !v.trailing.empty()) print_debug_information(v, debug);
        const std::int32_t main_menu = v.specials[3];
        if (main_menu >= 0 && main_menu <= 0xFFFF) print_menu_record(v.code, main_menu, problems);
        for (long menu : settings.menus)
            if (menu != main_menu) print_menu_record(v.code, menu, problems);
        if (interface) print_key_assignments(header, v.code, problems);
        for (long help : settings.helps) print_help_section(v.code, help, problems);
        for (long data : settings.datas) print_data_section(v.code, data, problems);
    }
    std::fflush(stdout);
    for (const std::string& n : notes) std::fprintf(stderr, "kcdump: %s: %s\n", settings.file.c_str(), n.c_str());
    for (const std::string& p : problems) std::fprintf(stderr, "kcdump: %s: %s\n", settings.file.c_str(), p.c_str());
    return problems.empty() ? 0 : 1;
}
