// Everything one run of kc32 needs, in one record that run() creates fresh for every run.
#pragma once

#include <string>

#include "codegen/code_buffer.h"
#include "codegen/codegen_state.h"
#include "codegen/debug_lines.h"
#include "codegen/decl_state.h"
#include "codegen/expr_state.h"
#include "codegen/fixups.h"
#include "codegen/map_file.h"
#include "codegen/preprocessor.h"
#include "diagnostics/console.h"
#include "diagnostics/diagnostics.h"
#include "driver/options.h"
#include "frontend/files.h"
#include "frontend/keywords.h"
#include "frontend/lexer.h"
#include "output/burn_in.h"
#include "output/bound_interface.h"
#include "output/compiled_macro.h"
#include "output/debug_info.h"
#include "platform/io.h"
#include "symbols/symbols.h"
#include "ui/config_area.h"
#include "ui/key_bindings.h"
#include "ui/menu_state.h"

namespace kc32 {

// Driver state: dollar lines, the source handle, and the end of the run.
struct DriverState {
    std::string dollar_text;        // DollarText: the first dollar line
    bool have_dollar_text = false;
    std::string dollar_list;        // later dollar lines: 16-bit length + bytes each
    int source_handle = -1;
    bool source_opened = false;
    bool macro_opened = false;      // the compiled macro file was written under its name
    bool code_produced = false;     // a body was begun, a top-level key assignment compiled
                                    // or an instruction emitted: the publics get "++main++"
    int exit_code = 0;
    int bound_debug_slot = -1;      // -a with -v in system mode: the ".mac" of the debugger information
};

struct Compilation {
    explicit Compilation(Io& io_) : io(io_) {}
    Compilation(const Compilation&) = delete;
    Compilation& operator=(const Compilation&) = delete;

    Io& io;
    Options options;
    bool system_mode = true;  // on at start; re-evaluated when a source file is opened
    Diagnostics diag;
    Console console;
    Files files;
    LexerState lex;
    PreprocessorState prep;
    Keywords keywords;
    Symbols symbols;
    DriverState driver;
    CodeBuffer code;
    CodegenState gen;
    FixupTable body_fixups;    // jumps and markers of the body being compiled
    FixupTable global_fixups{.placed_chains = false};  // absolute references anywhere in the image
    DebugLineTable debug_lines;
    DebugInfoState debug;      // serials and variable records of the debugger information
    DeclState decl;
    ExprState expr;
    PublicsList publics;
    KeyState keys;
    MenuState menus;
    ConfigState config;  // the configuration area and whether a section is to be written
    WorkNames work_names;  // where the names of burn-in work files come from
    MapState map;        // the map file (-m)
    BoundOutput bound;   // the bound-interface pair (-a)
};

}  // namespace kc32

// The inline common case of the expect operations, which needs the record above.
#include "frontend/expect.h"
// The inline raw emission into the code buffer, which needs the record above.
#include "codegen/code_emission.h"
