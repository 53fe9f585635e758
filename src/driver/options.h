// Settings made by the command line (and by the interactive dialogue).
#pragma once

#include <string>
#include <vector>

namespace kc32 {

// The result of option parsing.
enum CommandMode : int {
    kInteractive = 0,
    kCompileOne = 1,
    kCompileMany = 2,
    kShowUsage = 201,
};

struct Options {
    bool burn_in = false;      // -b
    bool separate = false;     // -s
    bool map = false;          // -m
    bool debug_info = false;   // -v
    bool no_prompt = false;    // -!
    bool quiet = false;        // -q
    bool system_all = false;   // -i: system mode for every file
    bool bound_output = false; // -a
    bool config_in_system = false;  // -c
    bool kind_254 = false;     // -~
    bool x = false;            // -x: accepted, no effect
    bool show_usage = false;

    std::string source_name;   // SourceName
    std::string macro_name;    // MacroName
    std::string header_name;   // HeaderName
    std::string map_name;      // MapName
    std::string editor_name;   // EditorName
    // PassThroughOptions: every -d option as given, in order, one argument each, for the
    // children of a multi-file run (a define with a space in it stays one argument).
    std::vector<std::string> pass_through;
};

struct Compilation;

// Reads the command line into c.options; -d defines go into the global symbol table.
CommandMode parse_options(Compilation& c, const std::vector<std::string>& args);

}  // namespace kc32
