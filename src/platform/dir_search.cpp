#include "platform/dir_search.h"

#include <algorithm>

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

// The cache of the run in progress, if any.
DirectoryCache* active_cache = nullptr;

// Whether two names (or paths) name the same file, as the file system compares them.
bool same_name(std::string_view a, std::string_view b) { return kNamesKeepCase ? a == b : equal_no_case(a, b); }

// What is under `native`, asked of the system once per run.
DirectoryCache::Probe probe(const std::string& native) {
    if (active_cache != nullptr)
        for (const DirectoryCache::Probe& p : active_cache->probes)
            if (same_name(p.native, native)) return p;
    DirectoryCache::Probe p = probe_path(native);
    p.native = native;
    if (active_cache != nullptr) active_cache->probes.push_back(p);
    return p;
}

bool exists(const std::string& native) { return probe(native).found; }

using Listing = DirectoryCache::Listing;

void add_entry(Listing& l, std::string_view name) {
    l.entries.push_back({static_cast<std::uint32_t>(l.text.size()), static_cast<std::uint32_t>(name.size())});
    l.text.append(name);
}

// Reads the entries of `l.dir` but "." and "..". False when the directory cannot be read.
bool read_listing(Listing& l) {
    return read_directory(l.dir, [&l](std::string_view name) { add_entry(l, name); });
}

// The entries of `dir`, from the cache when it holds them; null when the directory cannot be
// read. `scratch` holds them when there is no cache.
const Listing* listing_of(const std::string& dir, Listing& scratch) {
    if (active_cache == nullptr) {
        scratch.dir = dir;
        return read_listing(scratch) ? &scratch : nullptr;
    }
    for (const Listing& l : active_cache->listings)
        if (same_name(l.dir, dir)) return &l;
    Listing l{dir, {}, {}};
    if (!read_listing(l)) return nullptr;  // not kept: it may appear later
    active_cache->listings.push_back(std::move(l));
    return &active_cache->listings.back();
}

std::string_view entry_name(const Listing& l, const Listing::Entry& e) {
    return std::string_view(l.text).substr(e.at, e.size);
}

// Calls `visit` with the name of every entry of a listing.
template <typename Visit>
void for_each_entry(const Listing& l, Visit visit) {
    for (const Listing::Entry& e : l.entries)
        if (e.size != 0) visit(entry_name(l, e));
}

// Calls `visit` with every entry of a listing equal to `name` without regard to case.
template <typename Visit>
void for_each_entry_no_case(const Listing& l, std::string_view name, Visit visit) {
    for (const Listing::Entry& e : l.entries) {
        if (e.size != name.size()) continue;
        std::string_view entry = entry_name(l, e);
        if (equal_no_case(entry, name)) visit(entry);
    }
}

// An entry of `dir` (native, may be empty for the current directory) equal to `name` without
// regard to case; the smallest such name when there are several.
bool find_entry_no_case(const std::string& dir, std::string_view name, std::string& found) {
    Listing scratch;
    const Listing* l = listing_of(dir, scratch);
    if (l == nullptr) return false;
    bool any = false;
    for_each_entry_no_case(*l, name, [&](std::string_view entry) {
        if (!any || entry < found) found.assign(entry);
        any = true;
    });
    return any;
}

// The cached listing of the directory of `native`, and the entry's name in it.
Listing* cached_listing(std::string_view native, std::string_view& entry) {
    if (active_cache == nullptr) return nullptr;
    const std::size_t file = file_part_offset(native);
    entry = native.substr(file);
    std::string_view dir = native.substr(0, file);
    for (Listing& l : active_cache->listings)
        if (same_name(l.dir, dir)) return &l;
    return nullptr;
}

// The entry of the file named `name`, or null.
Listing::Entry* find_entry(Listing& l, std::string_view name) {
    for (Listing::Entry& e : l.entries)
        if (e.size == name.size() && same_name(entry_name(l, e), name)) return &e;
    return nullptr;
}

}  // namespace

namespace {

// What was found under `native` no longer holds.
void forget_probe(std::string_view native) {
    if (active_cache == nullptr) return;
    std::erase_if(active_cache->probes, [native](const DirectoryCache::Probe& p) { return same_name(p.native, native); });
}

}  // namespace

DirectoryCacheScope::DirectoryCacheScope(DirectoryCache& cache) : previous_(active_cache) { active_cache = &cache; }

DirectoryCacheScope::~DirectoryCacheScope() { active_cache = previous_; }

void note_file_created(std::string_view native) {
    forget_probe(native);
    std::string_view entry;
    DirectoryCache::Listing* l = cached_listing(native, entry);
    if (l == nullptr || entry.empty() || find_entry(*l, entry) != nullptr) return;
    add_entry(*l, entry);
}

void note_file_removed(std::string_view native) {
    forget_probe(native);
    std::string_view entry;
    DirectoryCache::Listing* l = cached_listing(native, entry);
    if (l == nullptr || entry.empty()) return;
    if (Listing::Entry* e = find_entry(*l, entry)) e->size = 0;
}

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
    if (!kNamesKeepCase || path.empty() || exists(path)) return path;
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
    return probe(native).directory;
}

std::vector<FoundFile> find_files(std::string_view pattern) {
    std::vector<FoundFile> result;
    std::string native = native_path(pattern);
    std::size_t file = file_part_offset(native);
    std::string name_pattern = native.substr(file);
    if (name_pattern.empty()) return result;
    std::string dir = native.substr(0, file);
    if (!dir.empty()) dir = resolve_case(dir);
    Listing scratch;
    const Listing* l = listing_of(dir, scratch);
    if (l == nullptr) return result;
    const bool plain = name_pattern.find_first_of("*?") == std::string::npos;
    const auto consider = [&](std::string_view entry) {
        if (hidden_by_name(entry)) return;
        if (!wildcard_match(name_pattern, entry)) return;
        const DirectoryCache::Probe p = probe(dir + std::string(entry));
        if (!p.regular) return;
        FatDateTime t = fat_from_file_time(p.mtime);
        result.push_back(FoundFile{std::string(entry), t.date, t.time});
    };
    // A name without wildcards matches only the entries equal to it without regard to case.
    if (plain)
        for_each_entry_no_case(*l, name_pattern, consider);
    else
        for_each_entry(*l, consider);
    std::sort(result.begin(), result.end(), less_no_case);
    return result;
}

bool find_first_file(std::string_view pattern, FoundFile& found, bool with_time) {
    // A plain name that exists as written is that file, stored in that spelling where names
    // keep their case: no need to read its directory.
    std::string native = native_path(pattern);
    const std::size_t file = file_part_offset(native);
    if (kNamesKeepCase && native.find_first_of("*?") == std::string::npos && file < native.size() &&
        !hidden_by_name(std::string_view(native).substr(file))) {
        const DirectoryCache::Probe p = probe(native);
        if (p.regular) {
            found = FoundFile{native.substr(file)};
            if (with_time) {
                FatDateTime t = fat_from_file_time(p.mtime);
                found.date = t.date;
                found.time = t.time;
            }
            return true;
        }
    }
    std::vector<FoundFile> all = find_files(pattern);
    if (all.empty()) return false;
    found = std::move(all.front());
    return true;
}

}  // namespace kc32
