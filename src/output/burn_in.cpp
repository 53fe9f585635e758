#include "output/burn_in.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "frontend/files.h"
#include "output/editor_contract.h"
#include "platform/dir_search.h"
#include "platform/fat_time.h"
#include "platform/file_sync.h"
#include "platform/io.h"
#include "platform/paths.h"
#include "ui/config_area.h"

namespace kc32 {

namespace {

constexpr int kWorkFileTries = 16;
constexpr std::string_view kBurnInWorkExtension = ".exe";
constexpr std::string_view kSeparateWorkExtension = ".mac";
constexpr std::string_view kSeparatePrompt = "Create separate automatically-loaded interface file(s) instead? [Y/N] ";

enum class SeparateKind { Interface, Settings };

void put_u16(std::uint8_t* at, unsigned value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void put_u32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

std::uint32_t get_u32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Sets the report level for the life of the object: errors of a burn-in attempt are shown as
// warnings and do not end the run.
struct ReportLevelScope {
    ReportLevelScope(Diagnostics& d, int level) : diag(d), saved(d.report_level) { d.report_level = level; }
    ~ReportLevelScope() { diag.report_level = saved; }
    ReportLevelScope(const ReportLevelScope&) = delete;
    ReportLevelScope& operator=(const ReportLevelScope&) = delete;
    Diagnostics& diag;
    int saved;
};

int slot_fd(const Compilation& c, int slot) { return c.files.table[static_cast<std::size_t>(slot)].fd; }
const std::string& slot_name(const Compilation& c, int slot) { return c.files.table[static_cast<std::size_t>(slot)].name; }

// The next number of the run's pseudo-random sequence (15 bits). The sequence starts from the
// system's entropy and the clock, so that concurrent runs make different names.
std::uint32_t next_random(WorkNames& w) {
    if (!w.seeded) {
        std::random_device entropy;
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        w.state = entropy() ^ static_cast<std::uint32_t>(ticks) ^ static_cast<std::uint32_t>(ticks >> 32);
        w.seeded = true;
    }
    w.state = w.state * 214013u + 2531011u;
    return (w.state >> 16) & 0x7FFF;
}

// Creates a work file beside `path`: the hexadecimal digits of the product of two successive
// pseudo-random numbers and `extension`, created exclusively and marked for deletion on close.
// Error 339 after 16 names that could not be created (or when the names would be longer than
// the file table keeps them, so that the file could not be found again under its name).
int create_work_file(Compilation& c, std::string_view extension, std::string_view path) {
    const std::string dir = directory_of(path);
    constexpr std::size_t kLongestDigits = 8;
    const bool fits = dir.size() + kLongestDigits + extension.size() <= static_cast<std::size_t>(kMaxFileName);
    for (int attempt = 0; fits && attempt < kWorkFileTries; ++attempt) {
        const std::uint32_t a = next_random(c.work_names);
        const std::uint32_t b = next_random(c.work_names);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(a * b));
        int slot = create_new_file(c, dir + digits + std::string(extension), true);
        if (slot >= 0) return slot;
    }
    report_msg_general(c, Msg::CannotCreateWorkFile);
    return -1;
}

// Makes a complete work file ready to replace `target`: the target's permission bits, and its
// data on the disk before any name points at it. Error 308 for the work file otherwise.
bool seal_work_file(Compilation& c, int work, std::string_view target) {
    if (os_copy_mode(target, slot_fd(c, work)) && os_flush_to_disk(slot_fd(c, work))) return true;
    report_msg_general(c, Msg::ErrorWritingFile, {slot_name(c, work)});
    return false;
}

// Closes a sealed work file and renames it over `target` in one step, so that the name holds
// the old file or the new one at every moment. On any failure the work file is removed and
// the target stays as it was.
bool replace_with_work_file(Compilation& c, int work, std::string_view target) {
    const std::string work_name = slot_name(c, work);
    keep_file(c, work);
    if (!close_file(c, work)) {
        erase_file(c, work_name);
        return false;
    }
    if (!rename_file(c, target, work_name)) {
        erase_file(c, work_name);
        return false;
    }
    return true;
}

// Asks the separate-files question; yes when the answer begins with "Y" or "y". End of input
// answers no.
bool ask_separate_files(Compilation& c) {
    print_after_pending(c, kSeparatePrompt);
    flush_console(c);
    std::string answer;
    if (!io_read_line(c.io, answer)) return false;
    return !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y');
}

// Completes EditorName (the first default base name whose file exists, when no name was given)
// and opens the executable for reading and writing.
int find_editor(Compilation& c) {
    std::string& name = c.options.editor_name;
    const bool given = !name.empty();
    std::string candidate;
    for (std::string_view base : editor::kEditorBaseNames) {
        candidate = name;
        complete_name(true, editor::kEditorExtension, base, candidate);
        if (given || file_exists(candidate)) break;
    }
    name = candidate;
    print_line_after_pending(c, "");
    print_line(c, format_message("Burning configuration into file '%s'", {name}));
    return open_file(c, kOpenUpdate, name);
}

// Reads the whole executable into `file`.
bool read_executable(Compilation& c, int slot, std::vector<std::uint8_t>& file) {
    const std::int64_t size = seek_file(c, 0, kSeekEnd, slot);
    if (size < 0) return false;
    if (static_cast<std::uint64_t>(size) > 0xFFFFFFFFu) {
        report_msg_general(c, Msg::EditorFileTooLarge, {slot_name(c, slot)});
        return false;
    }
    if (seek_file(c, 0, kSeekStart, slot) < 0) return false;
    file.resize(static_cast<std::size_t>(size));
    const long n = read_file(c, file.size(), file.data(), slot);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) != file.size()) {
        report_read_error(c, slot);  // the file changed while it was read
        return false;
    }
    return true;
}

// Reports what makes the area unusable; a version mismatch ends the run as an error.
bool check_area(Compilation& c, const AreaLocation& at, std::size_t file_size) {
    switch (at.result) {
        case AreaSearch::Found:
            return true;
        case AreaSearch::NotFound:
            report_msg_general(c, Msg::ConfigurationAreaNotFound);
            return false;
        case AreaSearch::OtherVersion:
            // Nothing was burned in, and nothing else will be tried: an error, whatever the
            // level of the burn-in attempt.
            c.diag.report_level = 2;
            report_msg_general(c, Msg::VersionNumberMismatch);
            return false;
        case AreaSearch::CutOff:
            report_msg_general(c, Msg::ConfigurationAreaCutOff);
            return false;
        case AreaSearch::BadBaseSize:
            report_msg_general(c, Msg::ConfigurationAreaDamaged,
                               {std::to_string(at.base_size), std::to_string(at.offset + editor::kAreaSize),
                                std::to_string(file_size)});
            return false;
    }
    return false;
}

// Writes the interface blob: the compiler's area header with the source name stored into it,
// the tables, the publics and the code. Returns its length, 0 after a failed write.
std::uint32_t write_interface_blob(Compilation& c, int slot, const InterfaceParts& parts) {
    const Options& o = c.options;
    const std::string name = interface_source_name(o.source_name, o.quiet && o.no_prompt);
    AreaBytes& area = c.config.area;
    std::uint8_t* field = area.data() + kAreaInterfaceNameAt;
    std::fill_n(field, kAreaInterfaceNameSize, 0);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kAreaInterfaceNameSize - 1), field);

    if (!write_file(c, kAreaHeaderSize, area.data(), slot) ||
        !write_file(c, parts.tables.size(), parts.tables.data(), slot) ||
        !write_file(c, parts.publics.size(), parts.publics.data(), slot) ||
        !write_file(c, parts.code.size(), parts.code.data(), slot))
        return 0;
    return static_cast<std::uint32_t>(kAreaHeaderSize + parts.tables.size() + parts.publics.size() +
                                      parts.code.size());
}

// The burn-in proper, at report level 1: the executable's area updated, its interface replaced
// (or kept when there is none to burn in), all through a work file that replaces it whole.
bool burn_in(Compilation& c, const InterfaceParts& parts, std::uint32_t s) {
    FatDateTime now;
    if (!current_fat_time_utc(now)) {
        report_msg_general(c, Msg::TimeOfDayError);
        return false;
    }
    const int exe = find_editor(c);
    if (exe < 0) return false;
    const std::string exe_name = c.options.editor_name;

    std::vector<std::uint8_t> file;
    AreaLocation at;
    bool ready = read_executable(c, exe, file);
    if (ready) {
        at = locate_area(file);
        ready = check_area(c, at, file.size());
    }
    const bool config = c.config.config_present;
    if (!ready || (s == 0 && !config)) {  // nothing to burn in without either
        close_file(c, exe);
        return false;
    }

    std::uint8_t* area = file.data() + at.offset;
    std::uint32_t base = at.base_size;
    if (base == 0) {
        base = static_cast<std::uint32_t>(file.size());
        put_u32(area + kAreaBaseSizeAt, base);
    }
    if (config) {
        put_u16(area + kAreaSettingsDateAt, now.date);
        put_u16(area + kAreaSettingsTimeAt, now.time);
        area[kAreaKindAt] = c.options.kind_254 ? editor::kAreaKindAlternate : editor::kAreaKind;
        std::copy(c.config.area.begin() + kAreaHeaderSize, c.config.area.end(), area + kAreaHeaderSize);
    }

    const int work = create_work_file(c, kBurnInWorkExtension, exe_name);
    if (work < 0) {
        close_file(c, exe);
        return false;
    }
    bool written;
    if (s != 0) {
        put_u16(area + kAreaInterfaceDateAt, now.date);
        put_u16(area + kAreaInterfaceTimeAt, now.time);
        put_u32(area + kAreaInterfaceLengthAt, s + kAreaHeaderSize);
        written = write_file(c, base, file.data(), work) && write_interface_blob(c, work, parts) != 0;
    } else {
        written = write_file(c, file.size(), file.data(), work);  // an earlier interface stays
    }
    if (!written || !seal_work_file(c, work, exe_name)) {
        close_file(c, work);  // marked: the work file goes
        close_file(c, exe);
        return false;
    }
    // The executable is closed before its name is taken over, as some systems require.
    if (!close_file(c, exe) || !replace_with_work_file(c, work, exe_name)) {
        close_file(c, work);
        return false;
    }
    print_line_after_pending(c, "Installation successful! Interface burned into editor.");
    return true;
}

// Writes "yavui.dat" or "yavcfg.dat". A file that exists is replaced through a work file; a new
// one appears under its name only when complete.
bool write_separate_file(Compilation& c, SeparateKind kind, const InterfaceParts& parts) {
    const bool settings = kind == SeparateKind::Settings;
    const std::string path =
        separate_file_path(c.options.editor_name, settings ? editor::kSettingsFile : editor::kInterfaceFile);
    print_line_after_pending(c, format_message(settings ? "Creating separate settings files '%s'"
                                                        : "Creating separate user-interface file '%s'",
                                               {path}));
    const bool existed = file_exists(path);
    const int slot = existed ? create_work_file(c, kSeparateWorkExtension, path) : open_file(c, kOpenWrite, path, true);
    if (slot < 0) return false;

    bool written;
    if (settings) {
        c.config.area[kAreaKindAt] = kAreaKindFile;
        written = write_file(c, c.config.area.size(), c.config.area.data(), slot);
    } else {
        written = write_interface_blob(c, slot, parts) != 0;
    }
    if (!written) {
        close_file(c, slot);
        return false;
    }
    if (!existed) {
        if (!os_flush_to_disk(slot_fd(c, slot))) {
            report_msg_general(c, Msg::ErrorWritingFile, {path});
            close_file(c, slot);
            return false;
        }
        keep_file(c, slot);  // closes it and gives it its name
        return !c.files.table[static_cast<std::size_t>(slot)].delete_on_close;
    }
    if (!seal_work_file(c, slot, path) || !replace_with_work_file(c, slot, path)) {
        close_file(c, slot);
        return false;
    }
    return true;
}

}  // namespace

std::uint32_t interface_size(const InterfaceParts& parts) {
    if (parts.tables.empty() && parts.publics.size() <= static_cast<std::size_t>(kPublicsHeadSize) &&
        parts.code.empty())
        return 0;
    return static_cast<std::uint32_t>(parts.tables.size() + parts.publics.size() + parts.code.size());
}

std::string interface_source_name(std::string_view source_name, bool unattended) {
    std::string name(source_name);
    if (!unattended) return name;
    const std::size_t file = file_part_offset(name);
    if (file == 0) return name;  // no directory
    // The last directory runs from after the separator before it to the one before the name.
    const std::size_t end = file - 1;
    std::size_t start = end;
    while (start > 0 && !is_path_separator(name[start - 1])) --start;
    if (start < end && name[start] >= 'A' && name[start] <= 'Z') name.replace(start, end - start, "ui");
    return name;
}

std::string separate_file_path(std::string_view editor_name, std::string_view file_name) {
    const bool inside = !editor_name.empty() && is_directory(editor_name);
    return (inside ? directory_prefix(editor_name) : directory_of(editor_name)) + std::string(file_name);
}

AreaLocation locate_area(std::span<const std::uint8_t> file) {
    AreaLocation at;
    const auto& sig = editor::kAreaSignature;
    const auto found = std::search(file.begin(), file.end(), sig.begin(), sig.end());
    if (found == file.end()) return at;
    at.offset = static_cast<std::size_t>(found - file.begin());
    const std::size_t left = file.size() - at.offset;
    if (left < static_cast<std::size_t>(kAreaVersionAt + 2)) {
        at.result = AreaSearch::CutOff;
        return at;
    }
    const unsigned version = file[at.offset + kAreaVersionAt] | file[at.offset + kAreaVersionAt + 1] << 8;
    if (version != editor::kAreaVersion) {
        at.result = AreaSearch::OtherVersion;
        return at;
    }
    if (left < static_cast<std::size_t>(editor::kAreaSize)) {
        at.result = AreaSearch::CutOff;
        return at;
    }
    at.base_size = get_u32(file.data() + at.offset + kAreaBaseSizeAt);
    const std::size_t area_end = at.offset + editor::kAreaSize;
    if (at.base_size != 0 && (at.base_size < area_end || at.base_size > file.size())) {
        at.result = AreaSearch::BadBaseSize;
        return at;
    }
    at.result = AreaSearch::Found;
    return at;
}

bool write_interface(Compilation& c, const InterfaceParts& parts) {
    const Options& o = c.options;
    const std::uint32_t s = interface_size(parts);
    bool done = false;
    if (!o.separate) {
        ReportLevelScope level(c.diag, 1);
        done = burn_in(c, parts, s);
    }
    if (!done) {
        if (!o.separate) print_line_after_pending(c, "Unable to burn in interface - continuing...");
        if (o.separate || (!o.no_prompt && ask_separate_files(c))) {
            done = (s == 0 || write_separate_file(c, SeparateKind::Interface, parts)) &&
                   (!c.config.config_present || write_separate_file(c, SeparateKind::Settings, parts));
            if (done) print_line_after_pending(c, "Installation successful! Separate interface file(s) created.");
        }
    }
    if (!done) report_msg_general(c, Msg::ErrorBurningIn, {o.editor_name});
    return done;
}

}  // namespace kc32
