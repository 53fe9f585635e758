// The hand-over points of the symbol table. Until the owning stage lands, each does the
// part that needs nothing from that stage; see symbol_hooks.h for what belongs here.
#include "symbols/symbol_hooks.h"

#include "compilation.h"
#include "output/debug_info.h"
#include "symbols/builtins.h"

namespace kc32 {

bool builtin_reserves_found_name(Compilation& c, std::string_view name) { return find_builtin(c, name) != nullptr; }

// The references waiting under the pending key in s.address go to the current image
// position, except in key definitions, menus and command maps, whose references resolve
// elsewhere (to the key table, the menu record, the command map's table).
void resolve_object_references(Compilation& c, Symbol& s) {
    if (c.gen.decl_context == kContextKeyDef || c.gen.decl_context == kContextMenu ||
        c.gen.decl_context == kContextCmdMap)
        return;
    if (s.address < -1) place_key(c.global_fixups, s.address, c.code.position);
}

// A local scope belongs to the procedure whose body is being compiled: the one holding the
// current serial.
void debug_scope_variable(Compilation& c, const Symbol& s, bool global_scope) {
    debug_add_variable(c, s, global_scope ? 0 : c.debug.serial);
}

// (The publics list keeps its head current with every entry, so it needs nothing here.)
void global_scope_closed(Compilation& c) {
    if (c.options.debug_info) debug_end_variables(c);
}

}  // namespace kc32
