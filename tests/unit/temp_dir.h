// A temporary directory for the fixtures a test writes; removed with everything in it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace kc32::testing_support {

struct TempDir {
    std::string path;

    // A new directory of our own in the system's temporary directory: creating it fails when
    // the name exists, so another name is tried.
    TempDir() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            std::filesystem::path candidate = base / ("kc32-unit-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, ec)) path = candidate.string();
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The full path of `name` inside the directory.
    std::string at(std::string_view name) const { return path + "/" + std::string(name); }

    // Writes `bytes` to `name` (binary) and returns its full path.
    std::string write(std::string_view name, std::string_view bytes) const {
        std::string full = at(name);
        std::ofstream f(full, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full;
    }

    std::string read(std::string_view name) const {
        std::ifstream f(at(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    bool exists(std::string_view name) const { return std::filesystem::exists(at(name)); }

    void mkdir(std::string_view name) const { std::filesystem::create_directories(at(name)); }

    // Every entry of the directory (hidden ones included), by name.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path)) names.insert(e.path().filename().string());
        return names;
    }
};

}  // namespace kc32::testing_support
