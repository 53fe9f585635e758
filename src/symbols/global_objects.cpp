// Procedures, menus, key definitions, command maps, help and data sections: global
// objects that may be declared ahead (forward) and completed later by their definition.
#include "compilation.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbol_hooks.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Reports `id` about the current token's text at `pos`; out of line, as it is rare.
[[gnu::noinline]] void report_name_at(Compilation& c, SourcePos pos, Msg id) {
    report_msg_at(c, pos, id, {c.lex.current.text});
}

}  // namespace

Symbol* declare_global_object(Compilation& c, int type, int kind, bool& existed) {
    SourcePos pos{c.lex.current.column, c.lex.current.line, c.lex.current.file};
    Symbol* s = declare_global_current(c, existed);
    if (existed) {
        if (s->kind != kind || s->type != type)
            report_name_at(c, pos, Msg::ErrorInRedeclarationOf);
        if (!c.symbols.reading_forward) {
            if (s->flags & (SYM_PLACED | SYM_DEFINED))
                report_name_at(c, pos, Msg::DuplicateIdentifier);
            resolve_object_references(c, *s);
            s->file = pos.file;
            s->line = pos.line;
            s->column = pos.column;
        }
    } else {
        s->kind = kind;
        s->type = type;
        s->flags = c.symbols.reading_public ? SYM_PUBLIC : 0;
    }
    next_token(c);
    return s;
}

// For callers that do not need to know whether the name was already declared.
Symbol* declare_global_object(Compilation& c, int type, int kind) {
    bool existed = false;
    return declare_global_object(c, type, kind, existed);
}

}  // namespace kc32
