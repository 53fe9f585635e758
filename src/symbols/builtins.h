// Built-in commands: the catalogue records and their lookup by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "symbols/catalogue_index.h"
#include "symbols/symbols.h"

namespace kc32 {

struct Compilation;

// A one-character string: the result of GetDrive, carried as its character code.
inline constexpr int kTypeChar = 0x24;

// How a call of a built-in is compiled: the low five bits of `form`.
enum BuiltinForm : std::uint8_t {
    FORM_ORDINARY = 0,
    FORM_NO_ARGS = 1,      // without arguments; with arguments the next record is used
    FORM_QUERY = 2,
    FORM_TOGGLE = 3,
    FORM_SET = 4,
    FORM_QUERY_INT = 5,
    FORM_QUERY_STR = 6,
    FORM_SET_INT = 7,
    FORM_SET_STR = 8,
    FORM_TOGGLE_INT = 9,
    FORM_ITEM_LIST = 10,   // free list of items joined into one string
};
inline constexpr std::uint8_t FORM_MASK = 0x1F;
inline constexpr std::uint8_t FORM_COUNTED = 0x40;  // takes an optional repeat count

struct BuiltinCommand {
    std::uint8_t internal;     // 1: exists only in system mode
    std::string_view name;
    std::int32_t result;       // type code of the value yielded
    std::uint8_t strlen;       // length of the temporary receiving a string result
    std::int16_t opcode;       // instruction number; -1: no instruction after the arguments
    std::uint8_t form;         // BuiltinForm in the low bits, FORM_COUNTED
    std::uint8_t optional;     // how many trailing parameters may be left out
    const ParamPair* params;   // (n, 0) then n (type, mode) pairs; null: no arguments
    const char* hint;          // non-null: no longer supported; the text completes the error
};

constexpr int param_count(const ParamPair* params) { return params ? params[0].type : 0; }

// The whole catalogue in name order.
std::span<const BuiltinCommand> builtin_catalogue();

// The record used when a FORM_NO_ARGS built-in is called with arguments: the one after it.
const BuiltinCommand& with_arguments_variant(const BuiltinCommand& b);

// The name index of the catalogue, for a quick may_name_record before a find_builtin.
extern const NameIndex builtin_index;

// The built-in named `name` (without regard to case), or null. Internal entries are found
// only in system mode.
const BuiltinCommand* find_builtin(std::string_view name, bool system_mode);
const BuiltinCommand* find_builtin(Compilation& c, std::string_view name);

// find_builtin for the text of the current token.
const BuiltinCommand* find_builtin_current(Compilation& c);

}  // namespace kc32
