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
};

}  // namespace kc32
