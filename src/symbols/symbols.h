// Symbols and symbol tables: every name a program declares, found without regard to case,
// kept in declaration order for the end-of-scope report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/report.h"
#include "symbols/symbol_index.h"

namespace kc32 {

struct Compilation;

// What a Symbol names. The numbers also index the section words of the map file.
enum SymbolKind : int {
    kKindNone = 0,
    kKindLabel = 1,
    kKindProcedure = 2,
    kKindKeyDef = 5,
    kKindCmdMap = 6,
    kKindMenu = 7,
    kKindHelp = 8,
    kKindData = 9,
    kKindVariable = 10,  // variable or named constant
};

// Value types met by the symbol table (the declaration compiler adds the rest).
inline constexpr int kTypeNone = 0;
inline constexpr int kTypeBool = 0x11;     // an integer that holds 0 or 1
inline constexpr int kTypeInteger = 0x12;
inline constexpr int kTypeString = 0x28;
inline constexpr int kTypeRecord = 0x100;  // register record
inline constexpr int kTypeClassMask = 0x30;  // 0x10 integer-like, 0x20 string-like

// Symbol flag bits.
inline constexpr int SYM_CONSTANT = 0x01;
inline constexpr int SYM_REFERENCED = 0x02;
inline constexpr int SYM_VALUED = 0x04;
inline constexpr int SYM_PLACED = 0x08;
inline constexpr int SYM_DEFINED = 0x10;
inline constexpr int SYM_PROTECTED = 0x20;
inline constexpr int SYM_PUBLIC = 0x40;
inline constexpr int SYM_EXTERNAL = 0x80;
inline constexpr int SYM_CCALL = 0x100;
// Everything a named constant carries from its declaration on.
inline constexpr int kConstantFlags = SYM_CONSTANT | SYM_REFERENCED | SYM_VALUED | SYM_PLACED | SYM_DEFINED;

// Creation flags of declare_symbol and declare_current.
inline constexpr int kDeclareGlobal = 1;  // global storage; declare_current: the global table
inline constexpr int kDeclareQuiet = 2;   // an existing name is no error

// One (type code, passing mode) pair of a parameter list; pair 0 holds (count, 0).
struct ParamPair {
    std::int32_t type = 0;
    std::int32_t mode = 0;
    bool operator==(const ParamPair&) const = default;
};
// A procedure's parameter list; empty when it has no parameters. It views pairs held by the
// run's ParamStore.
using ParamDescriptorList = std::span<const ParamPair>;

// The parameter lists of one compilation, in blocks that never move: a list costs no
// allocation of its own, and a list a redeclaration replaces stays where it is until the run
// ends. Under AddressSanitizer the unused part of a block and one pair after each list are
// poisoned, so reading past a list is caught.
class ParamStore {
public:
    ParamStore() = default;
    ParamStore(const ParamStore&) = delete;
    ParamStore& operator=(const ParamStore&) = delete;
    ~ParamStore();

    // Room for a list of `count` pairs, to be filled by the caller before it is used. Inline
    // while the last block has room (a heading's list takes a few pairs).
    std::span<ParamPair> allocate(std::size_t count) {
#if !defined(__SANITIZE_ADDRESS__)
        if (count != 0 && static_cast<std::size_t>(end_ - next_) >= count) {
            ParamPair* at = next_;
            next_ += count;
            return {at, count};
        }
#endif
        return allocate_in_new_block(count);
    }

private:
    // allocate, where a new block may be needed (and always under AddressSanitizer, which
    // poisons what lies around each list).
    std::span<ParamPair> allocate_in_new_block(std::size_t count);

    struct Block {
        std::unique_ptr<ParamPair[]> pairs;
        std::size_t capacity = 0;
    };
    std::vector<Block> blocks_;
    ParamPair* next_ = nullptr;  // the next free pair of the last block
    ParamPair* end_ = nullptr;   // the end of that block
};

struct SymbolTable;

struct Symbol {
    int kind = kKindNone;     // SymbolKind
    int type = kTypeNone;     // TypeCode; a procedure's return type
    int global = 0;           // 1: global storage
    int flags = 0;            // SYM_ bits
    int srcpos = 0;           // debugger source-file number when the name was read
    int serial = 0;           // debugger serial of a procedure
    int end = 0;              // image position of a procedure's last byte
    int address = -1;         // image position, frame offset, or pending key while unplaced
    int blob = 0;             // start of a binary block's code
    int size = 0;             // parameter area, maximum string length, element size, 40
    int count = 0;            // elements of an integer array; -1 while open
    std::int32_t value = 0;   // a named constant's value
    Symbol* parent = nullptr; // the register record of a member
    int file = 0;             // declaration position
    int line = 0;
    int column = 0;
    std::string name;         // as first written; never changed (the table's index views it)
    // False when no built-in can have the name (in any mode): declaring it again needs no test.
    bool builtin_shape = true;

    // What the other kinds keep where a named constant keeps its value.
    std::string text;                      // a string constant's text
    ParamDescriptorList params;            // a procedure's parameters
    std::unique_ptr<SymbolTable> members;  // a register record's members
};

// The storage of one table's Symbols: blocks of slots handed out in order, so that a Symbol
// costs no allocation of its own. Emptying the table destroys its Symbols and keeps the
// blocks for the next ones (the local table is emptied at the end of every body). Under
// AddressSanitizer a slot is poisoned while it holds no Symbol.
class SymbolPool {
public:
    SymbolPool() = default;
    SymbolPool(const SymbolPool&) = delete;
    SymbolPool& operator=(const SymbolPool&) = delete;
    ~SymbolPool();

    // A new Symbol with every member at its default (inline: every declaration makes one).
    Symbol* make() {
        if (next_ == end_) open_block();
        Symbol* at = next_++;
#if defined(__SANITIZE_ADDRESS__)
        unpoison_slot(at);
#endif
        return new (at) Symbol;
    }
    // Destroys every Symbol made so far.
    void release_all() {
        if (open_ != 1) {
            release_blocks();
            return;
        }
        // The usual case, a local table of a few names: only the first block is in use.
        Symbol* first = reinterpret_cast<Symbol*>(blocks_.front().bytes.get());
        for (Symbol* s = first; s != next_; ++s) s->~Symbol();
#if defined(__SANITIZE_ADDRESS__)
        poison_slots(first, next_);
#endif
        next_ = first;
    }

private:
    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::size_t capacity = 0;  // slots
    };
    // Moves on to the block after the last one in use, making it when there is none.
    void open_block();
#if defined(__SANITIZE_ADDRESS__)
    // Makes the slot usable again (AddressSanitizer poisons a slot while it holds no Symbol),
    // and the slots from `first` to `last` unusable.
    void unpoison_slot(Symbol* at);
    void poison_slots(Symbol* first, Symbol* last);
#endif
    // release_all where more than one block (or none) is in use.
    [[gnu::noinline]] void release_blocks();

    std::vector<Block> blocks_;
    std::size_t open_ = 0;    // blocks in use: all full except the last
    Symbol* next_ = nullptr;  // the next free slot of the last block in use
    Symbol* end_ = nullptr;   // the end of that block
};

// Case-insensitive name order: a-z mapped to A-Z, byte by byte, a prefix first.
int compare_names(std::string_view a, std::string_view b);
bool names_equal(std::string_view a, std::string_view b);

// A table owns its Symbols (in `pool`). `by_name` finds them by name without regard to
// case; `in_order` keeps declaration order.
struct SymbolTable {
    SymbolIndex by_name;
    std::vector<Symbol*> in_order;
    SymbolPool pool;

    Symbol* find(std::string_view name) const { return find(name, SymbolIndex::hash(name)); }
    Symbol* find(std::string_view name, std::uint32_t hash) const {
        return by_name.find(name, hash, [](const Symbol* s) -> std::string_view { return s->name; });
    }
    void clear() {
        // Every Symbol of the pool is in `in_order`: an empty table (the local one after a
        // heading without parameters, or a forward heading's) has nothing to give back.
        if (in_order.empty()) return;
        by_name.clear();
        in_order.clear();
        pool.release_all();
    }

    bool empty() const { return in_order.empty(); }
    Symbol* first() const { return in_order.empty() ? nullptr : in_order.front(); }
    Symbol* last() const { return in_order.empty() ? nullptr : in_order.back(); }
};

// Puts `symbols`, whose names differ (without regard to case), in name order (compare_names).
void sort_by_name(std::vector<Symbol*>& symbols);

struct Symbols {
    ParamStore param_lists;          // the procedures' parameter lists; outlives the tables
    SymbolTable global;              // lives for the whole compilation
    SymbolTable local;               // the body being compiled; emptied when its scope closes
    bool reference_marking = true;   // lookups mark what they find as referenced
    bool reading_forward = false;    // a forward declaration is being read
    bool reading_public = false;     // a public or protected declaration is being read

    // Remembered at start-up.
    Symbol* main = nullptr;
    Symbol* when_loaded = nullptr;
    Symbol* when_purged = nullptr;
    Symbol* main_menu = nullptr;
    Symbol* ui_macro = nullptr;      // _UI_MACRO_, set to 1 for a user-interface build
};

// Returns the Symbol of `name` in `table`, making it when absent; `existed` tells which.
// A visible built-in name is error 342; an existing name is error 327 unless kDeclareQuiet.
Symbol* declare_symbol(Compilation& c, bool& existed, SourcePos pos, int create_flags, SymbolTable& table,
                       std::string_view name);

// declare_symbol for the current token in the global table, where an existing name is no
// error (kDeclareQuiet): the declaration of a global object. Does not advance.
Symbol* declare_global_current(Compilation& c, bool& existed);

// Declares the current token (which must be an identifier) in the global table when
// kDeclareGlobal is set, else in the local table. Does not advance.
Symbol* declare_current(Compilation& c, int create_flags);

// Declares or completes a procedure, menu, key definition, command map, help or data
// section named by the current token, then advances past the name.
Symbol* declare_global_object(Compilation& c, int type, int kind);
Symbol* declare_global_object(Compilation& c, int type, int kind, bool& existed);

// Error 342 unless the current token is an identifier.
void check_not_keyword(Compilation& c);

// The Symbol of `name` in `table`, or null; marks it referenced while marking is on.
Symbol* find_symbol(Compilation& c, SymbolTable& table, std::string_view name);
// The local table first, then the global one.
Symbol* lookup_symbol(Compilation& c, std::string_view name);
// Looks up the current token; with `members` a register record is followed by "." and a
// member name, and the member is returned with the member name as the current token.
Symbol* lookup_qualified(Compilation& c, bool members);
// Looks the current token up with member access (record.member); "'<name>' type expected"
// when there is no Symbol or it is of another kind. Returns the Symbol (or null) without
// consuming the token.
Symbol* expect_symbol_of_kind(Compilation& c, std::string_view name, int kind);
// The second half of lookup_qualified with `members`, for a caller that already holds the
// symbol lookup_symbol found for the current token: a register record is followed to its
// member as above; any other symbol, or null, is returned as it is (inline: most names are
// no record).
Symbol* follow_record_member(Compilation& c, Symbol* record);
inline Symbol* follow_member(Compilation& c, Symbol* s) {
    return s == nullptr || s->type != kTypeRecord ? s : follow_record_member(c, s);
}

// The name with its parent chain, outermost first, joined by "." (record.member).
std::string qualified_name(const Symbol& s);

// Reports the unused and undefined names of the global or the local scope in declaration
// order; empties the local table.
void close_scope(Compilation& c, bool global_scope);

// Word lists matched against the current token's text without regard to case.
int word_index(const Compilation& c, std::span<const std::string_view> words);
int expect_word_from(Compilation& c, std::span<const std::string_view> words);
bool accept_word(Compilation& c, std::string_view word);

// The colour expression, entered on `color`: color([blink][intense][bright] fg [on bg]).
int compile_color(Compilation& c);

// Start-up: the predefined constants and the special names Main, WhenLoaded, WhenPurged
// and MainMenu in the global table.
void init_predefined(Compilation& c);

}  // namespace kc32
