// The hand-over points of the symbol table. Until the owning stage lands, each does the
// part that needs nothing from that stage; see symbol_hooks.h for what belongs here.
#include "symbols/symbol_hooks.h"

#include "compilation.h"
#include "symbols/builtins.h"

namespace kc32 {

bool builtin_reserves_name(Compilation& c, std::string_view name) { return find_builtin(c, name) != nullptr; }

// The references waiting under the pending key in s.address go to the current image
// position, except in key definitions, menus and command maps, whose references resolve
// elsewhere (to the key table, the menu record, the command map's table).
void resolve_object_references(Compilation& c, Symbol& s) {
    if (c.gen.decl_context == kContextKeyDef || c.gen.decl_context == kContextMenu ||
        c.gen.decl_context == kContextCmdMap)
        return;
    if (s.address < -1) place_fixups(c.global_fixups, s.address, c.code.position);
}

// SEAM(debugger information): debug_add_variable(c, s, global_scope ? 0 : serial).
void debug_scope_variable(Compilation& c, const Symbol& s, bool global_scope) {
    (void)c;
    (void)s;
    (void)global_scope;
}

// SEAM(debugger information): the closing record of the debugger variables when -v is on.
// (The publics list keeps its head current with every entry, so it needs nothing here.)
void global_scope_closed(Compilation& c) { (void)c; }

}  // namespace kc32
