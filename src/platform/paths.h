// Path names: splitting into drive, directory, name and extension, and the separators.
// Both "\" and "/" separate directories on input. A name built inside a directory the user
// named takes the separator that name already uses, "/" when it has none: both systems read
// "/", and the name reads as the user wrote it. Names handed to the system use the platform's
// own separator ("/" on POSIX, "\" on Windows). The drive part is a drive letter ("C:") or a
// network share ("\\server\share") on Windows; there are no drives on POSIX, where it is
// always empty.
#pragma once

#include <string>
#include <string_view>

#include "platform/ascii_case.h"

namespace kc32 {

// The separator of the names handed to the system (platform side).
extern const char kPathSeparator;

constexpr bool is_path_separator(char ch) { return ch == '/' || ch == '\\'; }

// The separator to put between `path` and a name built inside it: the last one `path` holds,
// or "/" when it holds none.
char separator_in(std::string_view path);

// `dir` ready for a name to be appended inside it: as it is when it is empty, ends in a
// separator or is a drive alone ("C:", that drive's current directory); otherwise followed by
// separator_in(dir).
std::string directory_prefix(std::string_view dir);

// The length of the drive part at the start of `path`, 0 when there is none (platform side).
std::size_t drive_length(std::string_view path);

// The four parts of a path. `dir` keeps its trailing separator; `ext` keeps its "." and is
// taken from the last "." of the last component.
struct PathParts {
    std::string drive;
    std::string dir;
    std::string name;
    std::string ext;
};

PathParts split_path(std::string_view path);

// drive + dir + name + ext.
std::string join_path(const PathParts& parts);

// Offset of the last component (just after the last separator or the drive, or 0).
std::size_t file_part_offset(std::string_view path);

// Offset of the extension's "." within the last component, or npos when there is none.
std::size_t extension_offset(std::string_view path);

// The path as the operating system takes it: both separators become the platform's, and
// trailing dots of the last component are dropped (a name written "hello." means the file
// "hello").
std::string native_path(std::string_view path);

}  // namespace kc32
