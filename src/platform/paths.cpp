/*
 * Cuts path names into parts and joins them again by working on the text alone. drive_length,
 * which differs by platform, sets the lower bound for file_part_offset, and the splitting, the
 * extension search and the trimming in native_path all start from that offset.
 */
#include "platform/paths.h"

namespace kc32 {

char separator_in(std::string_view path) {
    const std::size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? '/' : path[last];
}

std::string directory_prefix(std::string_view dir) {
    std::string prefix(dir);
    // "C:" must stay bare, since "C:\" would name the root instead of the drive's current
    // directory. The size test keeps a share such as "\\server\share" out: it is all drive too,
    // but needs the separator.
    const bool drive_alone = !dir.empty() && drive_length(dir) == dir.size() && dir.size() == 2;
    if (!dir.empty() && !is_path_separator(dir.back()) && !drive_alone) prefix += separator_in(dir);
    return prefix;
}

std::size_t file_part_offset(std::string_view path) {
    const std::size_t drive = drive_length(path);
    // Stopping at the drive keeps the separators inside a share from counting. "C:\a\b.h" gives 5.
    for (std::size_t i = path.size(); i > drive; --i)
        if (is_path_separator(path[i - 1])) return i;
    return drive;
}

std::size_t extension_offset(std::string_view path) {
    std::size_t start = file_part_offset(path);
    std::size_t dot = path.rfind('.');
    // A dot in a directory does not count: in "a.b/c" the dot is at 1 and the component starts at
    // 4.
    if (dot == std::string_view::npos || dot < start) return std::string_view::npos;
    return dot;
}

PathParts split_path(std::string_view path) {
    PathParts p;
    const std::size_t drive = drive_length(path);
    std::size_t file = file_part_offset(path);
    p.drive.assign(path.substr(0, drive));
    p.dir.assign(path.substr(drive, file - drive));
    std::size_t dot = extension_offset(path);
    if (dot == std::string_view::npos) {
        p.name.assign(path.substr(file));
    } else {
        p.name.assign(path.substr(file, dot - file));
        p.ext.assign(path.substr(dot));
    }
    return p;
}

std::string join_path(const PathParts& parts) { return parts.drive + parts.dir + parts.name + parts.ext; }

std::string native_path(std::string_view path) {
    std::string out(path);
    // Every byte is written back, changed or not, so that the loop runs over whole blocks.
    const char separator = kPathSeparator;
    const char other = separator == '/' ? '\\' : '/';
    for (char& ch : out) ch = ch == other ? separator : ch;
    // "name." is the file "name"; the components "." and ".." stay as they are.
    if (out.empty() || out.back() != '.') return out;
    std::size_t file = file_part_offset(out);
    std::string_view last = std::string_view(out).substr(file);
    if (last.find_first_not_of('.') != std::string_view::npos) {
        while (!out.empty() && out.back() == '.') out.pop_back();
    }
    return out;
}

}  // namespace kc32
