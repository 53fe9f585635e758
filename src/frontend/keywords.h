// Reserved words and named constants.
#pragma once

#include <array>
#include <cstdint>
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

// No two reserved words (nor "defined") share their length, first letter, and the sum of
// their second and last letters (low five bits of each, the same in either case): a slot of
// these three names the one word a word may be, if any.
inline constexpr std::size_t kMaxReservedLength = 15;
inline constexpr std::size_t kKeywordSlots = (kMaxReservedLength + 1) * 32 * 32;
// The reserved word of each slot as its index + 1, kDefinedSlot for "defined", 0 for none.
extern const std::array<std::uint8_t, kKeywordSlots> kKeywordSlot;
inline constexpr std::uint8_t kDefinedSlot = 255;
// Each reserved word folded (folded_word.h).
extern const std::array<FoldedWord, kReservedWords.size()> kFoldedReservedWords;

// The slot of a word of `length` (1 to kMaxReservedLength) bytes: its first, second (for a
// word of one byte any value) and last byte.
constexpr std::size_t keyword_slot(std::size_t length, unsigned char first, unsigned char second, unsigned char last) {
    return (length * 32 + (first & 31u)) * 32 + ((second + last) & 31u);
}

// The code of a word of one or more bytes where it is certain without the keyword table and
// the named constants: a reserved word's code, or 1 for an identifier; 0 when classify_word
// must decide (a word that begins with "_" or may be "defined"). Most words are decided here.
inline int quick_word_code(const TokenText& word) {
    const std::size_t n = word.size();
    const char* p = word.data();
    if (p[0] == '_') return 0;  // perhaps a named constant ("_" takes no slot)
    if (n > kMaxReservedLength) return tok::Identifier;
    // The text is followed by a zero: p[1] is readable for a word of one byte.
    const std::uint8_t k = kKeywordSlot[keyword_slot(n, static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]),
                                                     static_cast<unsigned char>(p[n - 1]))];
    if (k == 0) return tok::Identifier;
    if (k == kDefinedSlot) return 0;
    return kFoldedReservedWords[k - 1u] == fold_word(word) ? kReservedWords[k - 1u].code : tok::Identifier;
}

// Makes "defined" a reserved word (token 87) while an #if expression is read, and undoes it.
void add_defined(Compilation& c);
void remove_defined(Compilation& c);

struct NamedConstant;

// The named constant whose name (written without underscores) equals `name` without
// regard to case, searched in table order; nullptr when there is none.
const NamedConstant* find_named_constant(std::string_view name);

}  // namespace kc32
