// Code-generation state shared by the emitters, the jump machinery and the body compilers.
#pragma once

namespace kc32 {

// Which kind of declaration is being compiled.
enum DeclContext : int {
    kContextTopLevel = 0,
    kContextData = 1,      // help or data section
    kContextConfig = 2,    // configuration section
    kContextProcedure = 3,
    kContextKeyDef = 4,
    kContextMenu = 5,
    kContextCmdMap = 6,
};

struct CodegenState {
    int decl_context = kContextTopLevel;  // DeclContext
    bool no_fusion = false;  // on while an assignment, a return value or iif branches are compiled
    int body_start = 0;      // image position where the current body begins
    int body_length = 0;     // its length, recomputed when its jumps are resolved
    bool exit_seen = false;  // a break, goto, halt or return was compiled (read by `loop`)
    int statement_depth = 0; // statement lists being compiled inside one another
};

// Deepest nesting of statement lists accepted (if inside while inside case ...).
inline constexpr int kMaxStatementDepth = 200;

}  // namespace kc32
