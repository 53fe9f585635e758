// The benchmarks' scratch directory: one fresh directory per benchmark process in the system's
// temporary folder, made on first use and removed with everything in it when the process ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kc32::bench {

inline const std::string& work_dir() {
    // Never destroyed: the exit handler below needs the name after static objects are gone.
    static const std::string* const dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "kc32-bench-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr) {
            std::perror("kc32 benchmarks: cannot make a work directory");
            std::exit(1);
        }
        // Runs when the process exits normally, also after a benchmark was skipped with an error.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(work_dir(), ignored);
        });
        return new std::string(std::move(templ));
    }();
    return *dir;
}

// A path inside work_dir().
inline std::string work_path(const std::string& name) { return work_dir() + "/" + name; }

}  // namespace kc32::bench
