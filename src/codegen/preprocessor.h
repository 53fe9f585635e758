// Compiler directives: "#" followed directly by a directive name. File inclusion, named
// constants, conditional compilation with the skipping of inactive text, messages and the
// warning switches.
#pragma once

#include <array>
#include <string_view>

#include "diagnostics/report.h"

namespace kc32 {

struct Compilation;

// The directive names in table order; looked up without regard to case.
enum Directive : int {
    kDirInclude = 0,
    kDirDefine = 1,
    kDirIfdef = 2,
    kDirIfndef = 3,
    kDirIfexist = 4,
    kDirIfnexist = 5,
    kDirIf = 6,
    kDirElse = 7,
    kDirEndif = 8,
    kDirError = 9,
    kDirWarning = 10,
    kDirWarn = 11,
    kDirMessage = 12,
};

inline constexpr std::array<std::string_view, 13> kDirectiveTable = {
    "include",   // compile another source file here
    "define",    // declare one named constant
    "ifdef",     // conditional: the name is declared
    "ifndef",    // conditional: the name is not declared
    "ifexist",   // conditional: the file exists
    "ifnexist",  // conditional: the file does not exist
    "if",        // conditional: a constant expression is not 0
    "else",      // start of the alternative part
    "endif",     // end of a conditional
    "error",     // error message (ends the run)
    "warning",   // switch a note or warning on or off
    "warn",      // warning message
    "message",   // note message
};

struct PreprocessorState {
    int if_depth = 0;  // IfDepth: open conditionals whose active part is being compiled
};

// Index of the directive named `name` (any case), or -1.
int find_directive(std::string_view name);

// Entered with "#" as the current token: handles the directive and leaves the first token
// after it current. An unknown directive name is a note, and the name stays current as an
// identifier for the caller.
void compile_directive(Compilation& c);

// Passes over the inactive text of a conditional with the lexer quiet, up to the matching
// "#endif" (or, with `stop_at_else`, a matching "#else", whose part is then compiled).
// `start` is the position of the "#" that began the skip, for the end-of-file error. With
// `from_current` the current token is already part of the inactive text and is examined
// first; otherwise skipping begins with the next token.
void skip_inactive(Compilation& c, bool stop_at_else, SourcePos start, bool from_current = false);

// At the end of the main source: error 323 while a conditional is still open.
void check_conditionals_closed(Compilation& c);

}  // namespace kc32
