#include "frontend/source.h"

#include <cerrno>

#include "frontend/lexer.h"
#include "diagnostics/report.h"
#include "platform/dir_search.h"
#include "platform/os_files.h"
#include "platform/paths.h"

namespace kc32 {

namespace {

constexpr std::size_t kListLineSize = 254;  // a list-file line: up to 253 characters

// The extension is the text from the last dot of the name part: a name ending in ".si" has
// that extension, whatever precedes it.
bool is_system_extension(std::string_view path) {
    return path.size() >= 3 && equal_no_case(path.substr(path.size() - 3), ".si");
}

// The OpenedNames entry for `path`: in a run of includes of one file, the copy of the name
// that the entry before it refers to.
std::string_view opened_name(Files& f, std::string_view path) {
    if (!f.opened_names.empty() && same_name(f.opened_names.back(), path)) return f.opened_names.back();
    return f.names.emplace_back(path);
}

// Appends the debugger's entry for a newly opened source and makes it current. Its name and
// date are looked up only when debugger information is written, the one use they have.
void add_debug_source(Compilation& c, std::string_view path) {
    Files& f = c.files;
    const int parent = f.debug_current;
    DebugSource& entry = f.debug_sources.emplace_back();
    entry.parent = parent;
    if (c.options.debug_info) {
        std::string completed(path);
        complete_name(false, ".s", "", completed);
        entry.name = f.names.emplace_back(std::string_view(completed).substr(0, kMaxFileName));
        FoundFile found;
        if (find_first_file(completed, found)) {
            entry.date = found.date;
            entry.time = found.time;
        }
    }
    f.debug_current = static_cast<int>(f.debug_sources.size());
}

// A UTF-8 byte-order mark (EF BB BF), which some editors put at the start of every file they
// save, is not part of the text: the first character is the one after it, in column 1.
void skip_byte_order_mark(Compilation& c) {
    SourceState& s = c.files.source;
    // The mark is whole in the first read unless the file is shorter than three bytes.
    if (s.end - s.cur < 3 || s.cur[0] != 0xEF || s.cur[1] != 0xBB || s.cur[2] != 0xBF) return;
    s.cur += 2;
    set_column_at(s, s.cur, 0);  // the next character is in column 1
    next_char(c);
}

}  // namespace

int open_source(Compilation& c, std::string_view path, std::optional<SourcePos> at) {
    Files& f = c.files;
    // The including file (if any) waits in its slot with the system mode it had.
    f.source.saved_system_mode = c.system_mode;
    int including = f.top;
    SourceState* waiting = including > 0 ? &f.table[static_cast<std::size_t>(including)].source : nullptr;
    if (waiting != nullptr) *waiting = f.source;

    const auto resume_including = [&] {
        // Only reached when the report returned: the including file goes on, its state having
        // stayed where it was.
        if (waiting != nullptr) waiting->buffer = SourceBytes();
        return -1;
    };
    // The first block is read at once: a directory, which opens like a file here, shows
    // itself by failing to be read and is refused as a file that cannot be opened.
    unsigned char* data = nullptr;
    long first_block = kNoBlockRead;
    int slot = open_source_file(c, at ? &*at : nullptr, path, data, first_block);
    if (slot < 0) return resume_including();
    if (first_block < 0 && errno == EISDIR) {
        close_file(c, slot);
        --f.top;
        if (at)
            report_msg_at(c, *at, Msg::ErrorOpeningFile, {path});
        else
            report_msg_general(c, Msg::ErrorOpeningFile, {path});
        return resume_including();
    }

    add_debug_source(c, path);
    f.opened_names.push_back(opened_name(f, path));

    // The new file's state is set up in place: every field gets its value here.
    SourceState& s = f.source;
    s.buffer.ptr = data;
    s.file_index = static_cast<int>(f.opened_names.size()) - 1;
    s.line = 1;
    s.first_of_line = true;
    s.slot = slot;
    s.eof_seen = false;
    s.saved_system_mode = false;
    int count = 0;
    if (first_block >= 0) {
        // The block read at the open is the buffer's data now, as a refill would make it: the
        // first character is then read without going through the refill.
        s.first_block = kNoBlockRead;
        count = static_cast<int>(first_block);
        s.end_of_data = first_block < kSourceReadSize;
    } else {
        s.first_block = first_block;  // the refill reports the failed read
        s.end_of_data = false;
    }
    s.end = data + count;
    s.cur = data;
    start_line_at(s, data);
    c.lex.current.file = s.file_index;

    if (!c.options.system_all) c.system_mode = is_system_extension(path);
    if (count == 0) {
        set_column_at(s, data, 0);  // the refill counts one
        next_char_refill(c);  // reports a failed read, or ends an empty file
    } else {
        skip_byte_order_mark(c);
    }
    return slot;
}

void next_char_refill(Compilation& c) {
    SourceState& s = c.files.source;
    // The next character's column, whichever block it comes from: one more than the current
    // one (at the end of the file every further step counts one too).
    const int column = current_column(s) + 1;
    if (!s.end_of_data && !s.buffer.empty()) {
        // A single read a block: fewer bytes than asked for end the data.
        long n = s.first_block;
        if (n == kNoBlockRead) {
            n = read_file_once(c, kSourceReadSize, s.buffer.data(), s.slot);
        } else {
            s.first_block = kNoBlockRead;
            if (n < 0) report_read_error(c, s.slot);
        }
        if (n >= 0) {
            if (n < kSourceReadSize) s.end_of_data = true;
            // The byte behind the data is no word character: a scan over a word stops there
            // without counting its steps against the end.
            s.buffer[static_cast<std::size_t>(n)] = 0;
            if (n > 0) {
                s.cur = s.buffer.data();
                s.end = s.cur + n;
                set_column_at(s, s.cur, column);
                return;
            }
        }
    }
    s.cur = s.end = kNoSourceData;
    set_column_at(s, s.cur, column);
    s.eof_seen = true;
    end_of_source(c);
}

void end_of_source(Compilation& c) {
    Files& f = c.files;
    if (f.top <= 0) {
        report_msg_here(c, Msg::IncludeError);
        return;
    }
    // A slot that holds a kept text has no descriptor and no mark: closing it only marks it
    // closed, here without the call that a file on disk needs.
    FileSlot& ended = f.table[static_cast<std::size_t>(f.top)];
    if (ended.open && ended.fd < 0 && !ended.delete_on_close)
        ended.open = false;
    else
        close_file(c, f.top);
    // The slot keeps its read buffer for the next file opened in it.
    f.source.buffer = SourceBytes();
    --f.top;
    int ended_entry = f.debug_current;
    if (f.top > 0) {
        // The including file goes on with its character, line and column as they were.
        SourceState& waiting = f.table[static_cast<std::size_t>(f.top)].source;
        f.source = waiting;
        waiting.buffer = SourceBytes();
        c.system_mode = f.source.saved_system_mode;
    }
    int parent = ended_entry > 0 ? f.debug_sources[static_cast<std::size_t>(ended_entry - 1)].parent : 0;
    f.debug_current = parent > 0 ? parent : 1;
}

std::vector<std::string> gather_files(Compilation& c, std::string_view pattern) {
    std::vector<std::string> names;
    if (!pattern.empty() && pattern.front() == '@') {
        // "." keeps the list file's name from getting a default extension.
        std::string list_name(pattern.substr(1));
        list_name += '.';
        if (open_source(c, list_name) < 0) return names;
        const SourceState& s = c.files.source;
        const int list_index = s.file_index;
        std::string line;
        std::string rest;
        while (current_char(s) != kEndOfFileChar && s.file_index == list_index) {
            const int line_no = s.line;
            read_line_into(c, kListLineSize, line);
            if (s.line == line_no && current_char(s) != kEndOfFileChar) {
                // Longer than a name can be: the whole line is left out, so that neither its
                // beginning nor its rest is compiled as a name of its own.
                while (s.line == line_no && current_char(s) != kEndOfFileChar) read_line_into(c, kListLineSize, rest);
                report_msg_at(c, SourcePos{1, line_no, list_index}, Msg::FileNameTooLong, {line});
                continue;
            }
            if (!line.empty()) names.push_back(line);
        }
        // The list file has ended: end_of_source has closed it.
        return names;
    }
    for (FoundFile& found : find_files(pattern)) {
        if (found.name.find('.') == std::string::npos) found.name += '.';
        names.push_back(std::move(found.name));
    }
    return names;
}

}  // namespace kc32
