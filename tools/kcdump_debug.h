// kcdump's part for the debugger information after the code image: its decoding, the names
// it gives procedures, and the source lines shown beside the disassembly (--source).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "output/debug_reader.h"

namespace kcdump {

// Lists the decoded records after "debugger information: N bytes".
void print_debug_records(const kc32::DebugInfoView& v);


struct SourceText {
    std::string name;                // as recorded
    bool readable = false;
    std::vector<std::string> lines;  // line n at index n - 1, without its line end
};

struct LineAnnotations {
    // For each code position, the (source file number, line) pairs recorded there, in order.
    std::map<long, std::vector<std::pair<int, int>>> at;
    std::map<int, SourceText> files;  // by source file number
    std::map<int, int> last_shown;    // per file: the last line shown
};

// Gathers the line records and reads each source file once; a file that cannot be read is
// reported once in `notes`. Relative names are tried as they are and then beside `macro_file`.
LineAnnotations gather_annotations(const kc32::DebugInfoView& v, const std::string& macro_file,
                                   std::vector<std::string>& notes);

// Prints the source lines recorded at `position` (and those of the same file between the last
// one shown and it), each as "; NAME:LINE: TEXT".
void print_annotations(LineAnnotations& a, long position);

}  // namespace kcdump
