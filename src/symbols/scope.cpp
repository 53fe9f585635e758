// Closing a scope: names declared but never used or never defined are reported in
// declaration order, each register record's members right after the record.
#include "compilation.h"
#include "symbols/symbol_hooks.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Reports `id` about `s` at its declaration. Out of line: its strings would make every scope
// that reports nothing save and restore more.
[[gnu::noinline]] void report_at_declaration(Compilation& c, const Symbol& s, Msg id) {
    report_msg_at(c, SourcePos{s.column, s.line, s.file}, id, {qualified_name(s)});
}

// The end-of-scope message of one Symbol, if it deserves one.
void report_unused(Compilation& c, const Symbol& s) {
    if (s.flags & SYM_CONSTANT) return;
    // The parameters of a forward heading are closed while it is read and say nothing.
    if (c.symbols.reading_forward) return;
    bool referenced = s.flags & SYM_REFERENCED;
    bool defined = s.flags & SYM_DEFINED;
    Msg id;
    if (referenced && !defined)
        id = Msg::DeclaredButNotDefined;
    else if (!referenced && defined && s.kind == kKindVariable)
        id = Msg::AssignedButNeverUsed;
    else if (!referenced)
        id = Msg::DeclaredButNeverUsed;
    else
        return;
    report_at_declaration(c, s, id);
}

// The message and the debugger record of one Symbol.
void close_symbol(Compilation& c, const Symbol& s, bool global_scope) {
    report_unused(c, s);
    if (c.options.debug_info && s.kind == kKindVariable && !(s.flags & SYM_CONSTANT) && s.type != kTypeRecord)
        debug_scope_variable(c, s, global_scope);
}

}  // namespace

void close_scope(Compilation& c, bool global_scope) {
    // An empty local scope (a forward heading's, a body without parameters or locals) has
    // nothing to report, record or give back.
    if (!global_scope && c.symbols.local.empty()) return;
    SymbolTable& table = global_scope ? c.symbols.global : c.symbols.local;
    // The parameters of a forward heading say nothing and, without debugger output, leave
    // no record either.
    const bool silent = c.symbols.reading_forward && !c.options.debug_info;
    if (!silent) for (const auto& owned : table.in_order) {
        const Symbol& s = *owned;
        close_symbol(c, s, global_scope);
        if (s.type == kTypeRecord && s.members) {
            for (const auto& member : s.members->in_order) close_symbol(c, *member, global_scope);
        }
    }
    if (global_scope) {
        global_scope_closed(c);
    } else {
        table.clear();
    }
}

}  // namespace kc32
