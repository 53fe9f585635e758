// The benchmarks' scratch directory: one fresh directory per benchmark process in the system's
// temporary folder, made on first use and removed with everything in it when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kc32::bench {

inline const std::string& work_dir() {
    static const std::string dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "kc32-bench-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr) {
            std::perror("kc32 benchmarks: cannot make a work directory");
            std::exit(1);
        }
        // Runs after main returns, so also when a benchmark was skipped with an error.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(work_dir(), ignored);
        });
        return templ;
    }();
    return dir;
}

// A path inside work_dir().
inline std::string work_path(const std::string& name) { return work_dir() + "/" + name; }

}  // namespace kc32::bench
