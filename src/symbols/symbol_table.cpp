// Declaring and finding names in the global, local and member tables.
#include <algorithm>

#include "compilation.h"
#include "frontend/tokens.h"
#include "platform/ascii_case.h"
#include "symbols/symbol_hooks.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

SourcePos current_pos(const Compilation& c) {
    return {c.lex.current.column, c.lex.current.line, c.lex.current.file};
}

}  // namespace

int compare_names(std::string_view a, std::string_view b) { return compare_no_case(a, b); }

bool names_equal(std::string_view a, std::string_view b) { return equal_no_case(a, b); }

Symbol* declare_symbol(Compilation& c, bool& existed, SourcePos pos, int create_flags, SymbolTable& table,
                       std::string_view name) {
    if (builtin_reserves_name(c, name)) report_msg_at(c, pos, Msg::ReservedKeyword, {name});

    existed = false;
    const std::uint32_t hash = SymbolIndex::hash(name);
    if (Symbol* found = table.find(name, hash)) {
        existed = true;
        if (!(create_flags & kDeclareQuiet)) report_msg_at(c, pos, Msg::DuplicateIdentifier, {name});
        return found;
    }

    auto owned = std::make_unique<Symbol>();
    Symbol* s = owned.get();
    s->address = -1;
    s->file = pos.file;
    s->line = pos.line;
    s->column = pos.column;
    s->global = create_flags & kDeclareGlobal;
    s->srcpos = c.lex.current.debug_entry;
    s->name.assign(name);
    table.in_order.push_back(std::move(owned));
    table.by_name.insert(s, hash);
    return s;
}

void check_not_keyword(Compilation& c) {
    if (c.lex.current.code != tok::Identifier)
        report_msg_here(c, Msg::ReservedKeyword, {c.lex.current.text});
}

Symbol* declare_current(Compilation& c, int create_flags) {
    check_not_keyword(c);
    bool existed = false;
    SymbolTable& table = (create_flags & kDeclareGlobal) ? c.symbols.global : c.symbols.local;
    return declare_symbol(c, existed, current_pos(c), create_flags, table, c.lex.current.text);
}

Symbol* find_symbol(Compilation& c, SymbolTable& table, std::string_view name) {
    Symbol* found = table.find(name);
    if (found != nullptr && c.symbols.reference_marking) found->flags |= SYM_REFERENCED;
    return found;
}

std::vector<Symbol*> symbols_by_name(const SymbolTable& table) {
    std::vector<Symbol*> sorted;
    sorted.reserve(table.in_order.size());
    for (const auto& owned : table.in_order) sorted.push_back(owned.get());
    std::sort(sorted.begin(), sorted.end(),
              [](const Symbol* a, const Symbol* b) { return compare_names(a->name, b->name) < 0; });
    return sorted;
}

Symbol* lookup_symbol(Compilation& c, std::string_view name) {
    const std::uint32_t hash = SymbolIndex::hash(name);
    Symbol* found = c.symbols.local.find(name, hash);
    if (found == nullptr) found = c.symbols.global.find(name, hash);
    if (found != nullptr && c.symbols.reference_marking) found->flags |= SYM_REFERENCED;
    return found;
}

std::string qualified_name(const Symbol& s) {
    std::vector<const Symbol*> chain;
    for (const Symbol* p = &s; p != nullptr; p = p->parent) chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) out += '.';
        out += (*it)->name;
    }
    return out;
}

}  // namespace kc32
