// Directory search: names matched with the wildcards "*" and "?" without regard to case, as
// the original platform matches them, reporting each name in the spelling stored on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kc32 {

// One plain file found by a search.
struct FoundFile {
    std::string name;         // the stored spelling, without directory
    std::uint16_t date = 0;   // last write, FAT date (local time)
    std::uint16_t time = 0;   // last write, FAT time (local time)
};

// The listings of the directories read so far in a run, kept so that a directory is read at
// most once however many names are looked up in it without regard to case. Files the
// compiler creates, renames or deletes through this layer are entered in the listings it
// holds. A run makes its cache current with `DirectoryCacheScope`; outside a scope every
// search reads the directory.
struct DirectoryCache {
    struct Listing {
        struct Entry {
            std::uint32_t at = 0;    // where its name starts in `text`
            std::uint32_t size = 0;  // 0 once the file is gone
        };
        std::string dir;             // native, "" for the current directory
        std::string text;            // the names of the entries one after another
        std::vector<Entry> entries;  // every entry but "." and ".."
    };
    std::vector<Listing> listings;
    // What was found under a path already looked at: each name is asked of the system once.
    struct Probe {
        std::string native;
        bool found = false;
        bool directory = false;
        bool regular = false;      // a plain file: no directory, device or system file
        std::int64_t mtime = 0;    // last write, in the platform's file time (fat_from_file_time)
    };
    std::vector<Probe> probes;
};

// Makes `cache` the one the searches use until the scope ends.
class DirectoryCacheScope {
public:
    explicit DirectoryCacheScope(DirectoryCache& cache);
    ~DirectoryCacheScope();
    DirectoryCacheScope(const DirectoryCacheScope&) = delete;
    DirectoryCacheScope& operator=(const DirectoryCacheScope&) = delete;

private:
    DirectoryCache* previous_;
};

// The file `native` has been created, or removed: listings held of its directory follow.
void note_file_created(std::string_view native);
void note_file_removed(std::string_view native);

// Whether `name` matches `pattern` ("*" any run, "?" one character), without regard to case.
// A pattern ending in ".*" also matches names without any ".", as "*.*" matches every name.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The plain files matching the last component of `pattern` in the directory its other
// components name (the current directory when there are none). Directories, hidden (dot)
// entries and anything that is not a regular file (devices, pipes, sockets: the system files
// of this platform) are skipped. Sorted by name without regard to case.
std::vector<FoundFile> find_files(std::string_view pattern);

// The first match of `find_files`, when there is one. Without `with_time` the date and time
// may be left at 0 (they are when the name is found as written).
bool find_first_file(std::string_view pattern, FoundFile& found, bool with_time = true);

// Whether `path` names an existing directory (found without regard to case).
bool is_directory(std::string_view path);

// The path with each component that does not exist as written replaced by an entry of its
// directory that matches it without regard to case. Components that match nothing, and
// everything after them, stay as written. Takes and returns native paths. Where the file
// system itself finds names without regard to case (Windows), the path is returned as it is.
std::string resolve_case(std::string_view native);

// What each platform side (dir_search_posix.cpp, dir_search_win32.cpp) gives the searches.

// Whether two names that differ only in case name different files.
extern const bool kNamesKeepCase;

// What is under `native` now, links followed (`Probe::native` is left to the caller).
DirectoryCache::Probe probe_path(const std::string& native);

// Calls `add` with the name of every entry of the directory `dir` (native, "" for the current
// directory) but "." and ".."; false when the directory cannot be read.
bool read_directory(const std::string& dir, const std::function<void(std::string_view)>& add);

// Whether a directory entry is hidden by its name alone (on POSIX, a name starting with ".").
bool hidden_by_name(std::string_view name);

}  // namespace kc32
