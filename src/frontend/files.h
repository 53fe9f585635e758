// The file table, source input and the include stack, file names.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kc32 {

struct Compilation;

// One open file; slot numbers 0..10 are the file handles.
struct FileSlot {
    std::string name;
    bool open = false;
    int fd = -1;
    bool delete_on_close = false;
};

struct Files {
    std::array<FileSlot, 11> table;
    int top = 0;
    std::vector<std::string> opened_names;  // OpenedNames: file index -> name as opened
};

}  // namespace kc32
