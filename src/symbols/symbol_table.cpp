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

namespace {

// The first eight bytes of a name in upper case, the first in the highest byte, short names
// padded with zeros: keys compare as compare_names orders the names, except that equal keys
// leave the order to the rest of the names. Identifiers hold no zero byte.
std::uint64_t name_prefix_key(std::string_view name) {
    std::uint64_t key = 0;
    const std::size_t n = name.size() < 8 ? name.size() : 8;
    for (std::size_t i = 0; i < 8; ++i) key = (key << 8) | (i < n ? ascii_upper_byte(name[i]) : 0u);
    return key;
}

}  // namespace

void sort_by_name(std::vector<Symbol*>& symbols) {
    // Most names differ within their first eight bytes: those are compared as one number.
    struct Keyed {
        std::uint64_t key;
        Symbol* symbol;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(symbols.size());
    for (Symbol* s : symbols) keyed.push_back({name_prefix_key(s->name), s});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        return compare_names(a.symbol->name, b.symbol->name) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) symbols[i] = keyed[i].symbol;
}

std::vector<Symbol*> symbols_by_name(const SymbolTable& table) {
    std::vector<Symbol*> sorted;
    sorted.reserve(table.in_order.size());
    for (const auto& owned : table.in_order) sorted.push_back(owned.get());
    sort_by_name(sorted);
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
