// The file table and file names: the 11 slots whose numbers are the compiler's file
// handles, the delete-on-close mark, and the checked file operations with their numbered
// errors. The records of source input (SourceState, OpenedNames, the debugger's table of
// sources) live here too, so that the Compilation record can hold them; the operations of
// source input are in frontend/source.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diagnostics/report.h"
#include "platform/dir_search.h"
#include "platform/os_files.h"

namespace kc32 {

struct Compilation;

inline constexpr int kFileSlots = 11;           // handles 0..10
inline constexpr int kMaxFileName = 255;        // characters of a file name
inline constexpr int kSourceBufferSize = 16384;  // read buffer of a source file
inline constexpr int kSourceReadSize = 16383;    // bytes read into it at a time, leaving room for a stop byte
// Bytes behind a source's data that may be read, not used: from any byte of the data on,
// sixteen can be loaded at once. A read buffer has them behind its kSourceBufferSize bytes, a
// kept text has them (zero) behind its data.
inline constexpr int kSourceSlack = 16;
inline constexpr long kNoBlockRead = -2;         // no block waits in the read buffer
inline constexpr int kEndOfFileChar = 256;      // the current character at end of file

// Bytes that a resize leaves as they are instead of zeroing them: a source's read buffer is
// only ever read where a read has filled it, and its pages are then touched only as far as
// the file reaches.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using SourceBuffer = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

// The bytes a source is read from: the read buffer of its slot, or the kept text of a file
// read whole earlier. A zero byte follows the data. Empty when released.
struct SourceBytes {
    unsigned char* ptr = nullptr;
    unsigned char* data() const { return ptr; }
    unsigned char& operator[](std::size_t i) const { return ptr[i]; }
    bool empty() const { return ptr == nullptr; }
};

// The byte the reading state points at when it has no data: at the end of the main source,
// and before any source is opened. It reads as zero, like the stop byte behind a buffer's data.
inline constexpr unsigned char kNoSourceData[1] = {0};

// The reading state of a source file: its bytes and where it reads in them. The current
// character is the byte at `cur`, always one of the buffer's data: reading on from the last one
// refills the buffer (or ends the file) at once. Only at the end of the main source is `cur`
// equal to `end`, which stands for the end-of-file character. The column is not counted byte by
// byte but follows from where the current line began (`line_origin`, an address one before its
// first byte), so a token's column costs one subtraction when the token is taken. The file being
// read has its state in Files::source; an including file's state waits in a slot. It holds no
// storage of its own, so that suspending and resuming a file copies a few words.
struct SourceState {
    SourceBytes buffer;                 // what is read (empty when released)
    const unsigned char* cur = kNoSourceData;  // the current character
    const unsigned char* end = kNoSourceData;  // behind the data: the stop byte, a zero
    std::uintptr_t line_origin = 0;     // the current column is the address of `cur` minus this
    bool end_of_data = false;           // the last block has been read
    bool eof_seen = false;
    int file_index = 0;                 // position in OpenedNames
    int line = 0;                       // 1-based line of the current character
    bool first_of_line = false;         // the next token is the first of its line
    bool saved_system_mode = false;     // system mode before the file it includes was opened
    int slot = -1;                      // the file table slot of this file
    long first_block = kNoBlockRead;    // what the read made at the open gave, until used
};
static_assert(std::is_trivially_copyable_v<SourceState>, "a source is suspended and resumed by copying its state");

// The current character: 0..255, or kEndOfFileChar at the end of the main source.
inline int current_char(const SourceState& s) { return s.cur != s.end ? *s.cur : kEndOfFileChar; }
// The 1-based column of a byte of the current line (or of the current character).
inline int column_at(const SourceState& s, const unsigned char* p) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(p) - s.line_origin);
}
inline int current_column(const SourceState& s) { return column_at(s, s.cur); }
// Makes `column` the column of `p`, a byte of the buffer (or `end`); the bytes after it follow.
inline void set_column_at(SourceState& s, const unsigned char* p, int column) {
    s.line_origin = reinterpret_cast<std::uintptr_t>(p) - static_cast<std::uintptr_t>(column);
}
// Makes `p` the first byte of a line: it is in column 1.
inline void start_line_at(SourceState& s, const unsigned char* p) { set_column_at(s, p, 1); }

// One slot of the file table.
struct FileSlot {
    std::string name;               // the path as given to the open operation
    bool open = false;
    int fd = -1;
    bool delete_on_close = false;   // closing the slot deletes the file
    std::string work_name;          // while not empty: the file is written under this name
                                    // and replaces `name` only when kept (`keep_file`)
    SourceBuffer buffer;            // the read buffer of a source file read in this slot
    SourceState source;             // the suspended state of an including source file (its
                                    // bytes empty while none waits here)
};

// One entry of the debugger's table of source files (numbered from 1).
struct DebugSource {
    std::string_view name;     // the completed name, at most 255 characters (in Files::names)
    std::uint16_t date = 0;    // last write, FAT date (local time)
    std::uint16_t time = 0;    // last write, FAT time (local time)
    int parent = 0;            // entry number of the including file, 0 for the main source
};

// The texts of source files kept for the run, by the name they were opened under.
struct SourceTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};
using SourceTexts = std::unordered_map<std::string, std::string, SourceTextHash, std::equal_to<>>;

// Whether the first and the last sizeof(Word) bytes of a and b agree: for a length between
// sizeof(Word) and twice that, the two overlapping words cover every byte.
template <class Word>
inline bool same_ends(const char* a, const char* b, std::size_t n) {
    Word a0, a1, b0, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether two names are the same bytes. A run of includes compares its name with the last
// one opened several times: names of 4 to 16 bytes, the usual ones, are compared as two
// overlapping words each instead of through a call.
inline bool same_name(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n >= 8 && n <= 16) return same_ends<std::uint64_t>(a.data(), b.data(), n);
    if (n >= 4 && n < 8) return same_ends<std::uint32_t>(a.data(), b.data(), n);
    return n == 0 || std::memcmp(a.data(), b.data(), n) == 0;
}

struct Files {
    Files() = default;
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    // Closes descriptors still open and removes unfinished work files; reports nothing.
    // A run closes its files in shutdown; this only keeps a test or a fuzz input that ended
    // otherwise from leaking descriptors or leaving work files behind.
    ~Files();

    std::array<FileSlot, kFileSlots> table;
    int top = 0;                               // top index of the include stack
    SourceState source;                        // SourceState: the file being read
    // The names that OpenedNames and the debugger's entries refer to, so that both lists grow
    // by copies of views. A run of includes of one file stores its name once.
    std::deque<std::string> names;
    std::vector<std::string_view> opened_names;  // OpenedNames: file index -> name as opened
    std::vector<DebugSource> debug_sources;    // DebugSourceTable: entry n at index n - 1
    int debug_current = 0;                     // the current entry number
    DirectoryCache directories;                // what the run has read of its directories
    SourceTexts source_texts;                  // included files read whole at their open, for including again
    SourceTexts::value_type* last_text = nullptr;  // the one opened last, checked first
};

// File operations. The handle is a slot number, -1 for none. Failures are reported with
// their numbers (305 to 317, 347), which end the run; where a report returns (report level
// 1), the operation returns -1 or false.

// Opens `path` in a new top slot. With `delete_on_close`, closing the slot deletes the file;
// a file opened with kOpenWrite and the mark is written under a work name beside its target
// and only replaces the target when `keep_file` clears the mark.
int open_file(Compilation& c, OpenMode mode, std::string_view path, bool delete_on_close = false);
// The same, an open failure reported at `at` (the include directive's operand).
int open_file_at(Compilation& c, SourcePos at, OpenMode mode, std::string_view path,
                 bool delete_on_close = false);
// The same as open_file, with error 306 "Error creating file" on failure.
int create_file(Compilation& c, OpenMode mode, std::string_view path, bool delete_on_close = false);
// Creates `path`, failing without any report when the name exists: the work files that
// replace the editor's executable and existing separate files. -1 on failure.
int create_new_file(Compilation& c, std::string_view path, bool delete_on_close = false);

// Opens `path` as a source file in a new top slot (an open failure reported at `at` when
// given) and reads its first block into the slot's read buffer (kSourceBufferSize bytes),
// a zero byte behind what was read; `data` receives the buffer, `first_block` what the read
// gave (-1 on a failure, errno set). An included file (one opened with `at`, the position of
// the include's operand) that fit into its first block is kept for the rest of the run:
// including the same name again reads nothing and takes a slot without a descriptor, and
// `data` is the kept text itself. Returns the slot, -1 when the open failed.
int open_source_file(Compilation& c, const SourcePos* at, std::string_view path, unsigned char*& data,
                     long& first_block);

// Sets the delete-on-close mark of an open slot (the file is deleted under its name).
void mark_for_deletion(Compilation& c, int slot);
// Clears the delete-on-close mark: the file is complete. A file written under a work name is
// closed and replaces its target now (error 307 when the close fails, 311 when the rename does;
// either way the work file is removed), so it is kept after its last write.
void keep_file(Compilation& c, int slot);

// Closes a slot; a marked file is deleted. Closing a slot that is not open does nothing.
bool close_file(Compilation& c, int slot);
// Closes every slot from 10 down to 0, deleting the marked files (shutdown).
void close_all_files(Compilation& c);

// Returns the bytes read, -1 on failure.
long read_file(Compilation& c, std::size_t count, void* buffer, int slot);
// The same with a single read: fewer bytes than asked for may come before the end of the file.
long read_file_once(Compilation& c, std::size_t count, void* buffer, int slot);
// "Error reading file" for the file of `slot`.
void report_read_error(Compilation& c, int slot);
bool write_file(Compilation& c, std::size_t count, const void* data, int slot);
// Returns the new position, -1 on failure.
std::int64_t seek_file(Compilation& c, std::int64_t offset, SeekOrigin origin, int slot);
// Renames `old_name` to `new_name` (error 311 names the old one first).
bool rename_file(Compilation& c, std::string_view new_name, std::string_view old_name);
// Renames the file of `old_slot` to the name of `new_slot`.
bool rename_file(Compilation& c, int new_slot, int old_slot);
bool erase_file(Compilation& c, std::string_view path);

// Whether a directory search for `path` (wildcards allowed) finds a plain file: neither a
// directory nor hidden nor a system file.
bool file_exists(std::string_view path);

// File names.

// Completes `name` in place: the default name when empty, the default name's
// base name inside a directory, the default extension when forced or when the name has none
// (a trailing "." means none is wanted), the stored spelling of an existing file, no quotes.
void complete_name(bool force, std::string_view default_ext, std::string_view default_name, std::string& name);
// The drive and directory of `path`, ending in a separator unless empty.
std::string directory_of(std::string_view path);
// Removes every double quote.
void strip_quotes(std::string& text);

}  // namespace kc32
