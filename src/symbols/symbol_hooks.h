// Where the symbol table hands over to the stages that are built on top of it: the
// built-in catalogue, the fixups of the code generator, the publics area and the debugger
// information. Each function is the single call site's partner; the stage that owns the
// work fills in its body in symbol_hooks.cpp.
#pragma once

#include <string_view>

#include "symbols/builtins.h"
#include "symbols/catalogue_index.h"

namespace kc32 {

struct Compilation;
struct Symbol;

// True when `name` is a built-in command visible here (internal ones only in system mode):
// such a name cannot be declared. Most declared names are no built-in's: the catalogue's
// index tells so inline, without the call.
bool builtin_reserves_found_name(Compilation& c, std::string_view name);
inline bool builtin_reserves_name(Compilation& c, std::string_view name) {
    return may_name_record(builtin_index, name) && builtin_reserves_found_name(c, name);
}

// A global object met again by its full declaration: the references waiting under the
// pending key in its `address` go to the current image position (not inside key
// definitions or menus, whose references resolve elsewhere).
void resolve_object_references(Compilation& c, Symbol& s);

// A variable leaving its scope while debugger information is written: its record, with
// the current procedure's serial for a local scope and 0 for the global one. Nothing is
// recorded while a forward declaration or a DLL or binary block is read.
void debug_scope_variable(Compilation& c, const Symbol& s, bool global_scope);

// The global scope has been closed: the publics area gets its final size and count, and
// the debugger information its closing record.
void global_scope_closed(Compilation& c);

}  // namespace kc32
