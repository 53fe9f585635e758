// Reserved words and named constants.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "frontend/hash.h"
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

// Makes "defined" a reserved word (token 87) while an #if expression is read, and undoes it.
void add_defined(Compilation& c);
void remove_defined(Compilation& c);

struct NamedConstant;

// The named constant whose name (written without underscores) equals `name` without
// regard to case, searched in table order; nullptr when there is none.
const NamedConstant* find_named_constant(std::string_view name);

}  // namespace kc32
