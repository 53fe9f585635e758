// Calls written as a name and a parenthesised argument list: built-ins, procedures
// (including DLL imports) and menus. Each entry starts on the called name and ends after ")".
#pragma once

#include <string_view>

#include "symbols/builtins.h"
#include "symbols/symbols.h"

namespace kc32 {

struct Compilation;

// Instruction numbers the call compiler emits on its own.
inline constexpr int kBuiltinWrite = 274;
inline constexpr int kBuiltinWriteLine = 275;
inline constexpr int kBuiltinFormatString = 787;
inline constexpr int kBuiltinFormatInteger = 788;
inline constexpr int kBuiltinFormatRadix = 799;
inline constexpr int kBuiltinFormatFill = 800;
// A string result of an instruction numbered this high is copied into its temporary.
inline constexpr int kFirstCopiedResult = 1024;

// A built-in; returns the type of its result.
int compile_builtin_call(Compilation& c, const BuiltinCommand& b);
// A procedure or menu; returns the Symbol's type.
int compile_named_call(Compilation& c, Symbol& s);
// The arguments between the parentheses for the parameter list `params` (null: none); the
// last `omissible` parameters may be left out. `name` decides one default (SubStr).
void compile_arguments(Compilation& c, std::string_view name, int omissible, const ParamPair* params);
// The arguments of a call of a procedure of the program or of a DLL: compile_arguments with
// none that may be left out; an integer passed as a number goes the short way.
void compile_procedure_arguments(Compilation& c, const ParamPair* params);
// The inside of a call of a built-in without parameter list, with its repeat count if any.
void compile_counted(Compilation& c, const BuiltinCommand& b);
// The free item list of the output commands, joined into one string.
void compile_item_list(Compilation& c);
void compile_output_command(Compilation& c, int opcode);

// --- Provided by the configuration stage ---
// Query, Toggle and Set (kind 2 to 4) after "(": returns the result type.
int compile_config_command(Compilation& c, int kind);
// QueryInt ... ToggleInt (kind 5 to 9) after "(": returns the result type.
int compile_indexed_config_command(Compilation& c, int kind);

}  // namespace kc32
