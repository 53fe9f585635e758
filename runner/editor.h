// kcrun: the headless editor model the built-ins act on: text buffers with a cursor, and the
// output the macro writes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "machine.h"
#include "ui/config_area.h"

namespace kcrun {

struct Session;

struct Buffer {
    std::string name;                 // the file it was loaded from
    std::vector<std::string> lines;   // without line ends; never empty
    bool crlf = false;                // lines ended with CR LF when loaded
    bool final_newline = true;        // the last line had a line end
    int line = 1, column = 1;         // the cursor, both from 1
    bool modified = false;
};

struct Editor {
    std::vector<Buffer> buffers;
    int current = 0;
    std::vector<std::pair<int, int>> positions;  // PushPosition's stack: line, column
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool column_output = false;  // Write left the output line unfinished
    // Item formatting of the output commands: the fill character and radix of the next item.
    int fill = ' ';
    int radix = 10;
    std::uint32_t random_state = 1;
    std::int32_t menu_bar = 0;  // SetMenuBar's menu
    Session* session = nullptr; // keys, menus and command maps (session.h)
    kc32::AreaBytes settings = kc32::factory_area();  // the configuration settings

    Buffer& buffer() { return buffers[static_cast<std::size_t>(current)]; }
};

// Splits `text` into a buffer's lines, remembering the line-end style.
Buffer make_buffer(const std::string& name, const std::string& text);
// The buffer's text as it would be written back.
std::string buffer_text(const Buffer& b);

// Installs the built-ins on `m`, acting on `editor`.
void attach_editor(Machine& m, Editor& editor);

// The modelled built-ins, in catalogue order; for --list-builtins.
std::vector<std::string> modelled_builtins();

}  // namespace kcrun
