// Directory search: names matched with the wildcards "*" and "?" without regard to case, as
// the original platform matches them, reporting each name in the spelling stored on disk.
#pragma once

#include <cstdint>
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

// Whether `name` matches `pattern` ("*" any run, "?" one character), without regard to case.
// A pattern ending in ".*" also matches names without any ".", as "*.*" matches every name.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The plain files matching the last component of `pattern` in the directory its other
// components name (the current directory when there are none). Directories, hidden (dot)
// entries and anything that is not a regular file (devices, pipes, sockets: the system files
// of this platform) are skipped. Sorted by name without regard to case.
std::vector<FoundFile> find_files(std::string_view pattern);

// The first match of `find_files`, when there is one.
bool find_first_file(std::string_view pattern, FoundFile& found);

// Whether `path` names an existing directory (found without regard to case).
bool is_directory(std::string_view path);

// The path with each component that does not exist as written replaced by an entry of its
// directory that matches it without regard to case. Components that match nothing, and
// everything after them, stay as written. Takes and returns native paths.
std::string resolve_case(std::string_view native);

}  // namespace kc32
