#include "frontend/files.h"

#include <cstring>

#include "compilation.h"
#include "diagnostics/report.h"
#include "platform/dir_search.h"
#include "platform/paths.h"

namespace kc32 {

namespace {

bool valid_slot(int slot) { return slot >= 0 && slot < kFileSlots; }

// A handle that names no open file: an inconsistency of the caller.
bool check_handle(Compilation& c, int slot) {
    if (valid_slot(slot) && c.files.table[static_cast<std::size_t>(slot)].open) return true;
    report_msg_here(c, Msg::InvalidFileHandle);
    return false;
}

FileSlot& slot_of(Compilation& c, int slot) { return c.files.table[static_cast<std::size_t>(slot)]; }

// A source being read from a kept text, current or suspended, goes on from a copy of it in
// its slot's read buffer: the kept text is about to go.
void read_from_own_buffer(Files& f, SourceState& s) {
    if (s.buffer.empty() || s.slot <= 0 || s.slot >= kFileSlots) return;
    SourceBuffer& own = f.table[static_cast<std::size_t>(s.slot)].buffer;
    unsigned char* old = s.buffer.data();
    if (old == own.data()) return;
    // A kept text fits in one block: its data and the zero behind it fit in the buffer.
    own.resize(kSourceBufferSize + kSourceSlack);
    s.buffer.ptr = own.data();
    if (s.cur == s.end) return;  // nothing is read from it any more
    const std::ptrdiff_t at = s.cur - old;
    const std::ptrdiff_t count = s.end - old;
    std::memcpy(own.data(), old, static_cast<std::size_t>(count) + 1);
    // The same bytes at another address: the line keeps its columns.
    s.line_origin += reinterpret_cast<std::uintptr_t>(own.data()) - reinterpret_cast<std::uintptr_t>(old);
    s.cur = own.data() + at;
    s.end = own.data() + count;
}

// The files the compiler is about to change: a kept source text may no longer be what the
// file holds.
void forget_source_texts(Compilation& c) {
    Files& f = c.files;
    if (f.source_texts.empty()) return;
    read_from_own_buffer(f, f.source);
    for (FileSlot& slot : f.table) read_from_own_buffer(f, slot.source);
    f.source_texts.clear();
    f.last_text = nullptr;
}

// Whether another slot can be taken; reports "Too many files open" at `at` (or without
// position) when none can.
bool slot_available(Compilation& c, const SourcePos* at) {
    if (c.files.top < kFileSlots - 1) return true;
    if (at) {
        report_msg_at(c, *at, Msg::TooManyFilesOpen);
    } else {
        report_msg_general(c, Msg::TooManyFilesOpen);
    }
    return false;
}

// Enters an opened file (`fd`, -1 for a kept source text) in a new top slot. The slot's
// source state is not touched: it only ever holds the state of a file that includes another,
// put there and taken back by the source input.
int take_slot(Compilation& c, std::string_view path, int fd, bool delete_on_close, std::string* work_name = nullptr) {
    int slot = ++c.files.top;
    FileSlot& s = slot_of(c, slot);
    // A run of includes takes one slot under one name again and again.
    const std::string_view name = path.substr(0, kMaxFileName);
    if (!same_name(s.name, name)) s.name.assign(name);
    s.open = true;
    s.fd = fd;
    s.delete_on_close = delete_on_close;
    // Mostly there is none: a source file has no work name, nor had the slot when closed.
    if (work_name != nullptr && !work_name->empty())
        s.work_name = std::move(*work_name);
    else if (!s.work_name.empty())
        s.work_name.clear();
    return slot;
}

// The shared body of the open operations: a new top slot, the failure reported by `failure`
// at `at` (or without position), nothing reported when `quiet`.
int open_in_new_slot(Compilation& c, const SourcePos* at, Msg failure, OpenMode mode, std::string_view path,
                     bool delete_on_close, bool quiet) {
    if (!slot_available(c, at)) return -1;
    if (mode != kOpenRead && mode != kOpenSource) forget_source_texts(c);
    std::string work_name;
    int fd = mode == kOpenWrite && delete_on_close ? os_create_beside(path, work_name) : os_open(path, mode);
    if (fd < 0) {
        if (!quiet) {
            if (at) {
                report_msg_at(c, *at, failure, {path});
            } else {
                report_msg_general(c, failure, {path});
            }
        }
        return -1;
    }
    return take_slot(c, path, fd, delete_on_close, &work_name);
}

}  // namespace

Files::~Files() {
    for (FileSlot& s : table) {
        if (s.open && s.fd >= 0) os_close(s.fd);
        if (!s.work_name.empty()) os_unlink(s.work_name);
        s.open = false;
    }
}

int open_file(Compilation& c, OpenMode mode, std::string_view path, bool delete_on_close) {
    return open_in_new_slot(c, nullptr, Msg::ErrorOpeningFile, mode, path, delete_on_close, false);
}

int open_file_at(Compilation& c, SourcePos at, OpenMode mode, std::string_view path, bool delete_on_close) {
    return open_in_new_slot(c, &at, Msg::ErrorOpeningFile, mode, path, delete_on_close, false);
}

int open_source_file(Compilation& c, const SourcePos* at, std::string_view path, unsigned char*& data,
                     long& first_block) {
    Files& f = c.files;
    // Only included files are kept: the main source and a list file are opened once a run.
    const bool included = at != nullptr;
    // A run of includes opens one name again and again: the last one is tried before the hash.
    SourceTexts::value_type* kept = included ? f.last_text : nullptr;
    if (included && (kept == nullptr || !same_name(kept->first, path))) {
        auto found = f.source_texts.find(path);
        kept = found == f.source_texts.end() ? nullptr : &*found;
    }
    if (kept != nullptr) {
        if (!slot_available(c, at)) return -1;
        f.last_text = kept;
        // The text is read where it is kept; its zeros, the stop byte first, are behind its data.
        std::string& text = kept->second;
        data = reinterpret_cast<unsigned char*>(text.data());
        first_block = static_cast<long>(text.size()) - kSourceSlack;
        return take_slot(c, path, -1, false);
    }
    int slot = open_in_new_slot(c, at, Msg::ErrorOpeningFile, kOpenSource, path, false, false);
    if (slot < 0) return -1;
    SourceBuffer& buffer = slot_of(c, slot).buffer;
    if (buffer.size() < static_cast<std::size_t>(kSourceBufferSize + kSourceSlack))
        buffer.resize(kSourceBufferSize + kSourceSlack);
    data = buffer.data();
    first_block = os_read_once(slot_of(c, slot).fd, buffer.data(), kSourceReadSize);
    if (first_block < 0) return slot;
    buffer[static_cast<std::size_t>(first_block)] = 0;  // the stop byte behind the data
    // Fewer bytes than asked for are the whole file: reading it again would give the same.
    if (included && first_block < kSourceReadSize) {
        std::string text(buffer.begin(), buffer.begin() + first_block);
        text.append(kSourceSlack, '\0');
        f.last_text = &*f.source_texts.emplace(path, std::move(text)).first;
    }
    return slot;
}

int create_file(Compilation& c, OpenMode mode, std::string_view path, bool delete_on_close) {
    return open_in_new_slot(c, nullptr, Msg::ErrorCreatingFile, mode, path, delete_on_close, false);
}

int create_new_file(Compilation& c, std::string_view path, bool delete_on_close) {
    return open_in_new_slot(c, nullptr, Msg::ErrorCreatingFile, kOpenNew, path, delete_on_close, true);
}

void mark_for_deletion(Compilation& c, int slot) {
    if (!check_handle(c, slot)) return;
    slot_of(c, slot).delete_on_close = true;
}

void keep_file(Compilation& c, int slot) {
    if (!check_handle(c, slot)) return;
    FileSlot& s = slot_of(c, slot);
    if (!s.work_name.empty()) {
        // The file is closed before it takes its name: a write error that only the close
        // reports must not leave a damaged file under the name. On any failure the work
        // file goes and the mark stays, so the target keeps what it held.
        std::string work = std::move(s.work_name);
        s.work_name.clear();
        s.open = false;
        forget_source_texts(c);
        bool closed = os_close(s.fd);
        s.fd = -1;
        if (!closed) {
            os_unlink(work);
            report_msg_general(c, Msg::ErrorClosingFile, {s.name});
            return;
        }
        if (!os_rename(work, s.name)) {
            os_unlink(work);
            report_msg_general(c, Msg::ErrorRenamingTo, {work, s.name});
            return;
        }
    }
    s.delete_on_close = false;
}

namespace {

// close_file for a slot with a descriptor or the delete-on-close mark, marked closed already.
[[gnu::noinline]] bool close_open_slot(Compilation& c, FileSlot& s) {
    bool ok = s.fd < 0 || os_close(s.fd);
    s.fd = -1;
    if (!ok) {
        report_msg_general(c, Msg::ErrorClosingFile, {s.name});
    }
    if (s.delete_on_close) {
        forget_source_texts(c);
        std::string victim = s.work_name.empty() ? s.name : s.work_name;
        s.work_name.clear();
        s.delete_on_close = false;
        if (!os_unlink(victim)) ok = erase_file(c, victim) && ok;
    }
    return ok;
}

}  // namespace

bool close_file(Compilation& c, int slot) {
    if (!valid_slot(slot)) {
        report_msg_here(c, Msg::InvalidFileHandle);
        return false;
    }
    FileSlot& s = slot_of(c, slot);
    if (!s.open) return true;
    s.open = false;
    // A slot that holds a kept source text has no descriptor: nothing more to do.
    if (s.fd < 0 && !s.delete_on_close) return true;
    return close_open_slot(c, s);
}

void close_all_files(Compilation& c) {
    for (int slot = kFileSlots - 1; slot >= 0; --slot)
        if (slot_of(c, slot).open) close_file(c, slot);
}

void report_read_error(Compilation& c, int slot) { report_msg_general(c, Msg::ErrorReadingFile, {slot_of(c, slot).name}); }

long read_file(Compilation& c, std::size_t count, void* buffer, int slot) {
    if (!check_handle(c, slot)) return -1;
    long n = os_read(slot_of(c, slot).fd, buffer, count);
    if (n < 0) report_read_error(c, slot);
    return n < 0 ? -1 : n;
}

long read_file_once(Compilation& c, std::size_t count, void* buffer, int slot) {
    if (!check_handle(c, slot)) return -1;
    long n = os_read_once(slot_of(c, slot).fd, buffer, count);
    if (n < 0) report_read_error(c, slot);
    return n < 0 ? -1 : n;
}

bool write_file(Compilation& c, std::size_t count, const void* data, int slot) {
    if (!check_handle(c, slot)) return false;
    if (count == 0) return true;
    FileSlot& s = slot_of(c, slot);
    // A work file changes no name until it is kept.
    if (s.work_name.empty()) forget_source_texts(c);
    bool disk_full = false;
    long n = os_write(s.fd, data, count, disk_full);
    if (n < 0) {
        report_msg_general(c, Msg::ErrorWritingFile, {s.name});
        return false;
    }
    if (static_cast<std::size_t>(n) < count) {
        report_msg_general(c, Msg::DiskFull);
        return false;
    }
    return true;
}

std::int64_t seek_file(Compilation& c, std::int64_t offset, SeekOrigin origin, int slot) {
    if (!check_handle(c, slot)) return -1;
    FileSlot& s = slot_of(c, slot);
    std::int64_t r = os_seek(s.fd, offset, origin);
    if (r < 0) report_msg_general(c, Msg::SeekErrorInFile, {s.name});
    return r;
}

bool rename_file(Compilation& c, std::string_view new_name, std::string_view old_name) {
    forget_source_texts(c);
    if (os_rename(old_name, new_name)) return true;
    report_msg_general(c, Msg::ErrorRenamingTo, {old_name, new_name});
    return false;
}

bool rename_file(Compilation& c, int new_slot, int old_slot) {
    if (!valid_slot(new_slot) || !valid_slot(old_slot)) {
        report_msg_here(c, Msg::InvalidFileHandle);
        return false;
    }
    // Copies: the report may not hold references into the table.
    std::string new_name = slot_of(c, new_slot).name;
    std::string old_name = slot_of(c, old_slot).name;
    return rename_file(c, new_name, old_name);
}

bool erase_file(Compilation& c, std::string_view path) {
    forget_source_texts(c);
    if (os_unlink(path)) return true;
    report_msg_general(c, Msg::ErrorErasingFile, {path});
    return false;
}

bool file_exists(std::string_view path) {
    FoundFile found;
    return find_first_file(path, found, false);
}

void complete_name(bool force, std::string_view default_ext, std::string_view default_name, std::string& name) {
    bool trailing_dot = false;
    if (name.empty()) {
        name.assign(default_name);
        force = true;
    } else {
        trailing_dot = name.back() == '.';
    }
    // A directory receives the default name's base name.
    if (is_directory(std::string_view(name).substr(0, kMaxFileName))) {
        std::string inside = directory_prefix(name) + split_path(default_name).name;
        if (inside.size() < static_cast<std::size_t>(kMaxFileName)) name = std::move(inside);
        force = true;
    }
    if (!force && extension_offset(name) == std::string::npos && !trailing_dot) force = true;
    if (force) {
        std::size_t dot = extension_offset(name);
        if (dot != std::string::npos) name.erase(dot);
        name.append(default_ext);
    }
    // An existing file is named as it is stored on disk.
    FoundFile found;
    if (find_first_file(name, found, false)) name.replace(file_part_offset(name), std::string::npos, found.name);
    strip_quotes(name);
}

std::string directory_of(std::string_view path) {
    PathParts p = split_path(path);
    return directory_prefix(p.drive + p.dir);
}

void strip_quotes(std::string& text) { std::erase(text, '"'); }

}  // namespace kc32
