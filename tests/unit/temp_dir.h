// A temporary directory for the fixtures a test writes; removed with everything in it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace kc32::testing_support {

struct TempDir {
    std::string path;

    TempDir() {
        char templ[] = "/tmp/kc32-unit-XXXXXX";
        const char* made = ::mkdtemp(templ);
        path = made ? made : "";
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
