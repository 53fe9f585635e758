// Reserved words and named constants.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "symbols/hash.h"

namespace kc32 {

struct Compilation;

// The token code of "defined", a reserved word only while an #if expression is read.
inline constexpr int TOKEN_DEFINED = 87;

struct ReservedWord {
    std::string_view word;
    int code;  // TokenCode
};

// The reserved words in the order they are inserted into the keyword table.
inline constexpr std::array<ReservedWord, 66> kReservedWords{{
    {"by", 28},
    {"do", 29},
    {"if", 30},
    {"in", 22},
    {"or", 24},
    {"abs", 31},
    {"and", 23},
    {"asc", 32},
    {"chr", 33},
    {"dll", 34},
    {"end", 35},
    {"for", 36},
    {"iif", 37},
    {"max", 38},
    {"min", 39},
    {"mod", 6},
    {"not", 5},
    {"shl", 12},
    {"shr", 11},
    {"str", 40},
    {"var", 41},
    {"case", 42},
    {"else", 43},
    {"goto", 44},
    {"halt", 45},
    {"loop", 46},
    {"menu", 47},
    {"proc", 48},
    {"when", 49},
    {"break", 50},
    {"color", 51},
    {"enddo", 52},
    {"endif", 53},
    {"until", 54},
    {"while", 55},
    {"binary", 56},
    {"cfgint", 57},
    {"cfgstr", 58},
    {"chrset", 59},
    {"cmdmap", 60},
    {"config", 61},
    {"elseif", 62},
    {"endfor", 63},
    {"keydef", 64},
    {"length", 65},
    {"public", 66},
    {"repeat", 67},
    {"return", 68},
    {"sizeof", 69},
    {"string", 70},
    {"tabset", 71},
    {"datadef", 72},
    {"endcase", 73},
    {"endloop", 74},
    {"forward", 75},
    {"helpdef", 76},
    {"integer", 77},
    {"keyname", 78},
    {"menubar", 79},
    {"constant", 80},
    {"continue", 81},
    {"endwhile", 82},
    {"register", 83},
    {"endconfig", 84},
    {"otherwise", 85},
    {"protected", 86},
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

// Makes "defined" a reserved word (token 87) while an #if expression is read, and undoes it.
void add_defined(Compilation& c);
void remove_defined(Compilation& c);

struct NamedConstant;

// The named constant whose name (written without underscores) equals `name` without
// regard to case, searched in table order; nullptr when there is none.
const NamedConstant* find_named_constant(std::string_view name);

}  // namespace kc32
