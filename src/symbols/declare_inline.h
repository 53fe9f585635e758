// The common path of declaring a name, inline where names are declared most: the symbol
// table's own declarations and a procedure heading's name and parameters. The reports are
// out of line.
#pragma once

#include <cstdint>
#include <string_view>

#include "compilation.h"
#include "frontend/tokens.h"
#include "symbols/symbol_hooks.h"
#include "symbols/symbols.h"

namespace kc32 {

// Reports `id` about `name` at `pos`.
[[gnu::noinline]] void report_declared_name(Compilation& c, SourcePos pos, Msg id, std::string_view name);

// declare_symbol. The name is looked up first: a name found again needs the built-in test only
// where its shape may be a built-in's (the shape is the same for every spelling of the name,
// and is kept with the Symbol), and the test's report still comes before the duplicate's.
// With `in_token`, `name` is the current token's text, whose buffer holds more than sixteen
// bytes from the text's start.
template <bool in_token = false>
[[gnu::always_inline]] inline Symbol* declare_inline(Compilation& c, bool& existed, SourcePos pos, int create_flags,
                                                     SymbolTable& table, std::string_view name) {
    const std::uint32_t hash = SymbolIndex::hash(name);
    Symbol* found = table.find(name, hash);
    if (found != nullptr) {
        existed = true;
        if (found->builtin_shape && builtin_reserves_found_name(c, name))
            report_declared_name(c, pos, Msg::ReservedKeyword, name);
        if (!(create_flags & kDeclareQuiet)) report_declared_name(c, pos, Msg::DuplicateIdentifier, name);
        return found;
    }
    existed = false;
    const bool builtin_shape = may_name_record(builtin_index, name);
    if (builtin_shape && builtin_reserves_found_name(c, name)) report_declared_name(c, pos, Msg::ReservedKeyword, name);

    Symbol* s = table.pool.make();
    s->address = -1;
    s->file = pos.file;
    s->line = pos.line;
    s->column = pos.column;
    s->global = create_flags & kDeclareGlobal;
    s->srcpos = c.lex.current.debug_entry;
    s->builtin_shape = builtin_shape;
    if (in_token && name.size() <= 15) {
        // A short name is copied as fifteen bytes of the token's buffer at once, then cut.
        s->name.assign(name.data(), 15);
        s->name.resize(name.size());
    } else {
        s->name.assign(name);
    }
    table.in_order.push_back(s);
    table.by_name.insert(s, hash);
    return s;
}

// declare_current, inline: the body of declare_current and declare_global_current, and built
// into a procedure heading's name and parameters.
[[gnu::always_inline]] inline Symbol* declare_current_inline(Compilation& c, bool& existed, int create_flags) {
    if (c.lex.current.code != tok::Identifier) check_not_keyword(c);  // the call only when it reports
    SymbolTable& table = (create_flags & kDeclareGlobal) ? c.symbols.global : c.symbols.local;
    const SourcePos pos{c.lex.current.column, c.lex.current.line, c.lex.current.file};
    return declare_inline<true>(c, existed, pos, create_flags, table, c.lex.current.text);
}

}  // namespace kc32
