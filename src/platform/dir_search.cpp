#include "platform/dir_search.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/ascii_case.h"
#include "platform/fat_time.h"
#include "platform/paths.h"

namespace kc32 {

namespace {

// Iterative matcher with one backtracking point per "*": linear in practice, never exponential.
bool match_plain(std::string_view p, std::string_view n) {
    std::size_t pi = 0, ni = 0;
    std::size_t star = std::string_view::npos, star_n = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && ascii_upper(p[pi]) == ascii_upper(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            star_n = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++star_n;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

bool less_no_case(const FoundFile& a, const FoundFile& b) {
    if (int d = compare_no_case(a.name, b.name); d != 0) return d < 0;
    return a.name < b.name;  // names equal without regard to case: a fixed order all the same
}

bool exists(const std::string& native) {
    struct stat st {};
    return ::lstat(native.c_str(), &st) == 0;
}

// An entry of `dir` (native, may be empty for the current directory) equal to `name` without
// regard to case; the smallest such name when there are several.
bool find_entry_no_case(const std::string& dir, std::string_view name, std::string& found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        std::string_view entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (!equal_no_case(entry, name)) continue;
        if (!any || entry < found) found.assign(entry);
        any = true;
    }
    ::closedir(d);
    return any;
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
    if (match_plain(pattern, name)) return true;
    // "x.*" also names "x" without an extension, as on the original platform.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return match_plain(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::string resolve_case(std::string_view native) {
    std::string path(native);
    if (path.empty() || exists(path)) return path;
    std::string out;
    std::size_t i = 0;
    if (path[0] == '/') {
        out = "/";
        i = 1;
    }
    while (i < path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(i, end - i);
        std::string dir = out;
        std::string candidate = out + component;
        if (!component.empty() && component != "." && component != ".." && !exists(candidate)) {
            std::string found;
            if (!find_entry_no_case(dir.empty() ? std::string() : dir, component, found)) return path;
            candidate = out + found;
        }
        out = candidate;
        if (end < path.size()) out += '/';
        i = end + 1;
    }
    return out;
}

bool is_directory(std::string_view path) {
    std::string native = resolve_case(native_path(path));
    if (native.empty()) return false;
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<FoundFile> find_files(std::string_view pattern) {
    std::vector<FoundFile> result;
    std::string native = native_path(pattern);
    std::size_t file = file_part_offset(native);
    std::string name_pattern = native.substr(file);
    if (name_pattern.empty()) return result;
    std::string dir = native.substr(0, file);
    if (!dir.empty()) dir = resolve_case(dir);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return result;
    while (dirent* e = ::readdir(d)) {
        std::string_view entry = e->d_name;
        if (entry.empty() || entry[0] == '.') continue;  // hidden, and "." and ".."
        if (!wildcard_match(name_pattern, entry)) continue;
        std::string full = dir + std::string(entry);
        struct stat st {};
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        FatDateTime t = fat_local(st.st_mtime);
        result.push_back(FoundFile{std::string(entry), t.date, t.time});
    }
    ::closedir(d);
    std::sort(result.begin(), result.end(), less_no_case);
    return result;
}

bool find_first_file(std::string_view pattern, FoundFile& found) {
    // A plain name that exists as written is that file: no need to read its directory.
    std::string native = native_path(pattern);
    const std::size_t file = file_part_offset(native);
    if (native.find_first_of("*?") == std::string::npos && file < native.size() && native[file] != '.') {
        struct stat st {};
        if (::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            FatDateTime t = fat_local(st.st_mtime);
            found = FoundFile{native.substr(file), t.date, t.time};
            return true;
        }
    }
    std::vector<FoundFile> all = find_files(pattern);
    if (all.empty()) return false;
    found = std::move(all.front());
    return true;
}

}  // namespace kc32
