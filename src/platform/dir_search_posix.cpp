/*
 * Looks up single paths with stat and lists directories with readdir, reporting failure through
 * the result instead of an error code.
 */
#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

namespace kc32 {

extern const bool kNamesKeepCase = true;

// Links are followed; a dangling link is found, as neither kind.
DirectoryCache::Probe probe_path(const std::string& native) {
    DirectoryCache::Probe p;
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0) {
        p.found = true;
        p.directory = S_ISDIR(st.st_mode);
        p.regular = S_ISREG(st.st_mode);
        p.mtime = static_cast<std::int64_t>(st.st_mtime);
    } else {
        p.found = ::lstat(native.c_str(), &st) == 0;
    }
    return p;
}

bool read_directory(const std::string& dir, const std::function<void(std::string_view)>& add) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return false;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        // Skips exactly "." and ".."; names such as ".profile" or "..a" still reach `add`.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        // `add` must copy a name it wants to keep, as the next readdir may overwrite the buffer.
        add(n);
    }
    ::closedir(d);
    return true;
}

bool hidden_by_name(std::string_view name) { return !name.empty() && name[0] == '.'; }

}  // namespace kc32
