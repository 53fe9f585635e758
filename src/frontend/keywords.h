// Reserved words and named constants.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "frontend/folded_word.h"
#include "frontend/hash.h"
#include "frontend/token_text.h"
#include "frontend/tokens.h"

namespace kc32 {

struct Compilation;

struct ReservedWord {
    std::string_view word;
    int code;  // TokenCode
};

// The reserved words in the order they are inserted into the keyword table.
inline constexpr std::array<ReservedWord, 66> kReservedWords{{
    {"by", tok::By},
    {"do", tok::Do},
    {"if", tok::If},
    {"in", tok::In},
    {"or", tok::Or},
    {"abs", tok::Abs},
    {"and", tok::And},
    {"asc", tok::Asc},
    {"chr", tok::Chr},
    {"dll", tok::Dll},
    {"end", tok::End},
    {"for", tok::For},
    {"iif", tok::Iif},
    {"max", tok::Max},
    {"min", tok::Min},
    {"mod", tok::Mod},
    {"not", tok::Not},
    {"shl", tok::Shl},
    {"shr", tok::Shr},
    {"str", tok::Str},
    {"var", tok::Var},
    {"case", tok::Case},
    {"else", tok::Else},
    {"goto", tok::Goto},
    {"halt", tok::Halt},
    {"loop", tok::Loop},
    {"menu", tok::Menu},
    {"proc", tok::Proc},
    {"when", tok::When},
    {"break", tok::Break},
    {"color", tok::Color},
    {"enddo", tok::EndDo},
    {"endif", tok::EndIf},
    {"until", tok::Until},
    {"while", tok::While},
    {"binary", tok::Binary},
    {"cfgint", tok::CfgInt},
    {"cfgstr", tok::CfgStr},
    {"chrset", tok::ChrSet},
    {"cmdmap", tok::CmdMap},
    {"config", tok::Config},
    {"elseif", tok::ElseIf},
    {"endfor", tok::EndFor},
    {"keydef", tok::KeyDef},
    {"length", tok::Length},
    {"public", tok::Public},
    {"repeat", tok::Repeat},
    {"return", tok::Return},
    {"sizeof", tok::SizeOf},
    {"string", tok::String},
    {"tabset", tok::TabSet},
    {"datadef", tok::DataDef},
    {"endcase", tok::EndCase},
    {"endloop", tok::EndLoop},
    {"forward", tok::Forward},
    {"helpdef", tok::HelpDef},
    {"integer", tok::Integer},
    {"keyname", tok::KeyName},
    {"menubar", tok::MenuBar},
    {"constant", tok::Constant},
    {"continue", tok::Continue},
    {"endwhile", tok::EndWhile},
    {"register", tok::Register},
    {"endconfig", tok::EndConfig},
    {"otherwise", tok::Otherwise},
    {"protected", tok::Protected},
}};

// The keyword table: reserved words to token codes, without regard to case.
struct Keywords {
    std::unique_ptr<HashTable, HashTableDeleter> table;
};

// Creates the keyword table and inserts the reserved words in table order.
void init_keywords(Compilation& c);

// Classifies the word just scanned into c.lex.current: a reserved word's code, 94 for a
// named constant (its value set in the token), or 1 for an identifier.
int classify_word(Compilation& c);

// A reserved word (and "defined") is found by its first eight letters, folded, in a table of
// 256 entries: the folded word times kKeywordMultiplier, top eight bits, is its entry. No two
// of the words share an entry (keywords.cpp checks it at build time), so one comparison of the
// folded word with the entry's decides, and most words meet an empty entry and are
// identifiers at once.
inline constexpr std::size_t kMaxReservedLength = 16;  // longest word the table is asked about
inline constexpr std::uint64_t kKeywordMultiplier = 0xb604814183c1cf9fu;
inline constexpr std::size_t kKeywordEntries = 256;

// The masks that keep the first min(n, 8) and the next bytes of a word of n bytes.
inline constexpr std::array<std::uint64_t, kMaxReservedLength + 1> make_word_masks(bool tail) {
    std::array<std::uint64_t, kMaxReservedLength + 1> m{};
    for (std::size_t n = 0; n <= kMaxReservedLength; ++n) {
        const std::size_t k = tail ? (n > 8 ? n - 8 : 0) : (n < 8 ? n : 8);
        m[n] = k == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * k)) - 1;
    }
    return m;
}

// The table's entries, in arrays so that the commonest test, a word's first eight bytes
// against an entry's, is one comparison with an indexed load; the masks with them, so that
// one base address serves the whole lookup.
struct KeywordTable {
    std::array<std::uint64_t, kKeywordEntries> head{};  // the first eight bytes folded, zero where the word has none
    std::array<std::uint64_t, kKeywordEntries> tail{};  // the next eight
    std::array<std::int32_t, kKeywordEntries> code{};   // the token code; 0 for "defined" and for an empty entry
    std::array<std::uint64_t, kMaxReservedLength + 1> head_mask = make_word_masks(false);
    std::array<std::uint64_t, kMaxReservedLength + 1> tail_mask = make_word_masks(true);
};
extern const KeywordTable kKeywordTable;

// The entry of a folded word.
constexpr std::size_t keyword_entry(std::uint64_t head) { return static_cast<std::size_t>((head * kKeywordMultiplier) >> 56); }

// The code of a word of n (1 to kMaxReservedLength) bytes that does not begin with "_",
// given as its first and next eight bytes with any bytes behind it, where it is certain
// without the keyword table: a reserved word's code, or 1 for an identifier; 0 when
// classify_word must decide (the word may be "defined"). The masks drop what lies behind the
// word; word bytes are never zero, so the two folded halves also tell the length.
inline int plain_word_code(std::uint64_t head, std::uint64_t tail, std::size_t n) {
    constexpr std::uint64_t kCaseBits = 0x2020202020202020u;
    const std::uint64_t folded = (head | kCaseBits) & kKeywordTable.head_mask[n];
    const std::size_t e = keyword_entry(folded);
    if (kKeywordTable.head[e] != folded) return tok::Identifier;
    if (kKeywordTable.tail[e] != ((tail | kCaseBits) & kKeywordTable.tail_mask[n])) return tok::Identifier;
    return kKeywordTable.code[e];
}

// The same for any word of one or more bytes held in a token's text: 0 also for a word that
// begins with "_", which may be a named constant. Most words are decided here.
inline int quick_word_code(const TokenText& word) {
    const std::size_t n = word.size();
    const char* p = word.data();
    if (p[0] == '_') return 0;
    if (n > kMaxReservedLength) return tok::Identifier;
    // The text buffer holds more than sixteen bytes: both loads stay inside it.
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, p, sizeof head);
    std::memcpy(&tail, p + 8, sizeof tail);
    return plain_word_code(head, tail, n);
}

// Makes "defined" a reserved word (token 87) while an #if expression is read, and undoes it.
void add_defined(Compilation& c);
void remove_defined(Compilation& c);

struct NamedConstant;

// The named constant whose name (written without underscores) equals `name` without
// regard to case, searched in table order; nullptr when there is none.
const NamedConstant* find_named_constant(std::string_view name);

}  // namespace kc32
