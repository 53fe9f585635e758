// Declaring and finding names in the global, local and member tables.
#include <algorithm>
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "compilation.h"
#include "frontend/tokens.h"
#include "platform/ascii_case.h"
#include "symbols/declare_inline.h"
#include "symbols/symbol_hooks.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Slots of the first block of a pool; each further block has twice the slots of the one
// before, up to kLargestBlock.
constexpr std::size_t kFirstBlock = 8;
constexpr std::size_t kLargestBlock = 256;

void poison(void* at, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(at, size);
#else
    (void)at;
    (void)size;
#endif
}

void unpoison(void* at, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(at, size);
#else
    (void)at;
    (void)size;
#endif
}

Symbol* slots(const std::unique_ptr<std::byte[]>& bytes) { return reinterpret_cast<Symbol*>(bytes.get()); }

}  // namespace

SymbolPool::~SymbolPool() {
    release_all();
    for (Block& b : blocks_) unpoison(b.bytes.get(), b.capacity * sizeof(Symbol));
}

void SymbolPool::open_block() {
    if (open_ == blocks_.size()) {
        const std::size_t capacity = blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().capacity, kLargestBlock);
        // operator new[] for bytes aligns for any ordinary type, Symbol among them.
        blocks_.push_back(Block{std::unique_ptr<std::byte[]>(new std::byte[capacity * sizeof(Symbol)]), capacity});
        poison(blocks_.back().bytes.get(), capacity * sizeof(Symbol));
    }
    const Block& b = blocks_[open_++];
    next_ = slots(b.bytes);
    end_ = next_ + b.capacity;
}

#if defined(__SANITIZE_ADDRESS__)
void SymbolPool::unpoison_slot(Symbol* at) { unpoison(at, sizeof(Symbol)); }
void SymbolPool::poison_slots(Symbol* first, Symbol* last) {
    poison(first, static_cast<std::size_t>(last - first) * sizeof(Symbol));
}
#endif

void SymbolPool::release_blocks() {
    for (std::size_t i = 0; i < open_; ++i) {
        Symbol* first = slots(blocks_[i].bytes);
        Symbol* last = i + 1 == open_ ? next_ : first + blocks_[i].capacity;
        for (Symbol* s = first; s != last; ++s) s->~Symbol();
        poison(first, static_cast<std::size_t>(last - first) * sizeof(Symbol));
    }
    if (blocks_.empty()) {
        open_ = 0;
        next_ = end_ = nullptr;
        return;
    }
    // The first block stays open: the local table is emptied at the end of every body and
    // mostly refilled at once.
    open_ = 1;
    next_ = slots(blocks_.front().bytes);
    end_ = next_ + blocks_.front().capacity;
}

int compare_names(std::string_view a, std::string_view b) { return compare_no_case(a, b); }

bool names_equal(std::string_view a, std::string_view b) { return equal_no_case(a, b); }

// Out of line, as it is rare and its argument list would make the declarations that report
// nothing save and restore more.
void report_declared_name(Compilation& c, SourcePos pos, Msg id, std::string_view name) {
    report_msg_at(c, pos, id, {name});
}

Symbol* declare_symbol(Compilation& c, bool& existed, SourcePos pos, int create_flags, SymbolTable& table,
                       std::string_view name) {
    return declare_inline(c, existed, pos, create_flags, table, name);
}

void check_not_keyword(Compilation& c) {
    if (c.lex.current.code != tok::Identifier)
        report_msg_here(c, Msg::ReservedKeyword, {c.lex.current.text});
}

Symbol* declare_current(Compilation& c, int create_flags) {
    bool existed = false;
    return declare_current_inline(c, existed, create_flags);
}

Symbol* declare_global_current(Compilation& c, bool& existed) {
    return declare_current_inline(c, existed, kDeclareGlobal | kDeclareQuiet);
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
