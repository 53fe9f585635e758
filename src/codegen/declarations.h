// The declarations that create storage or code: integer and string variables, named
// constants, register records, procedures with their headings and frames, forward, public
// and protected declarations, DLL import blocks and binary blocks. Each compiler is entered
// with the current token on the keyword that starts its declaration.
#pragma once

#include <string>

#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

struct Compilation;
struct Symbol;

// Parameter type codes beyond the plain value types.
inline constexpr int kTypeArray = 0x200;
inline constexpr int kTypeIntegerArray = 0xE12;
inline constexpr int kTypeStringParam = 0x428;
inline constexpr int kTypeVarInteger = 0xC12;
inline constexpr int kTypeVarString = 0xC28;
inline constexpr int kTypeKeyDefParam = 0x3400;
inline constexpr int kTypeCmdMapParam = 0x4400;
inline constexpr int kTypeDataDefParam = 0x6400;
inline constexpr int kTypeHelpDefParam = 0x7400;

// How an argument is passed (second member of a parameter pair).
enum PassingMode : int {
    kPassByte = 2,
    kPassWord = 3,
    kPassLong = 4,
    kPassStrVal = 5,
    kPassCStrVal = 6,
    kPassInteger = 7,
    kPassStrPtr = 11,
    kPassStrRef = 12,
    kPassStrPtrRef = 13,
    kPassVarInteger = 14,
    kPassString = 15,
    kPassVarString = 16,
};

// Flags a variable gets when it holds a value from its declaration on.
inline constexpr int kInitialisedFlags = 0x1C;  // SYM_VALUED | SYM_PLACED | SYM_DEFINED
// Flags of a DLL import or a procedure of a binary block.
inline constexpr int kExternalProcFlags = 0x9A;

// `integer` declarators; with `top`, `integer proc` starts an integer procedure instead.
// Returns the last Symbol declared.
Symbol* compile_integer_declaration(Compilation& c, bool top);
// `string` declarators; with `top`, `string proc` starts a string procedure instead.
Symbol* compile_string_declaration(Compilation& c, bool top);
// `constant` and its list; with `single` (#define, entered on the name) one name followed
// directly by its value.
Symbol* compile_constant_declaration(Compilation& c, bool single);
// `register` and one name: a record of ten integer members.
Symbol* compile_register_declaration(Compilation& c);
// The declarations at the head of a body; returns at the first token that starts none.
void compile_local_declarations(Compilation& c);
// Whether `code` starts one of the declarations compile_local_declarations reads: most bodies
// begin with a statement, and the test made inline saves them the call.
constexpr bool starts_local_declaration(int code) {
    return code == tok::Integer || code == tok::String || code == tok::Constant || code == tok::Register ||
           code == tok::Hash;
}

// From `proc` to the end of the body (or of the heading where no body follows).
Symbol* compile_procedure(Compilation& c, int return_type);
// The parameters between the parentheses of a heading, each a local Symbol with its frame
// offset (the first ones of a forward heading are checked but get none); sets `list` (empty without parameters) and returns the size of the parameter area.
// A list equal to `previous` (the procedure's list before this heading) is `previous` itself.
int compile_parameter_list(Compilation& c, ParamDescriptorList& list, ParamDescriptorList previous = {});
// `proc`, `integer proc` or `string proc`.
Symbol* compile_procedure_heading(Compilation& c);
void compile_forward(Compilation& c);
// `forward menu` and `forward menubar`, on the keyword: filled in by the menu compiler.
void compile_forward_menu(Compilation& c);
void compile_public(Compilation& c);
void compile_protected(Compilation& c);
void compile_dll_block(Compilation& c);
void compile_binary_block(Compilation& c);

// The file-name operand ("name" or ["name"] relative to the main source's directory).
// Leaves the last token of the operand current. Returns whether a name was found; without
// `required` a missing name is no error.
bool parse_file_operand(Compilation& c, bool required, std::string& name);

// The entry and exit sequence of every body.
void begin_procedure(Compilation& c, int param_size);
void end_procedure(Compilation& c, int return_type, const std::string& name);
// `end` and the optional name of the body after it on the same line.
void expect_end_of_body(Compilation& c, const std::string& name);
// Bytes of a FRAME or PARAMS instruction with its 16-bit operand.
inline constexpr int kFrameInstructionSize = 3;
// Bytes of the entry and exit sequence of a body without statements: PARAMS when there are
// parameters, FRAME and RET (1 byte).
constexpr int bare_frame_size(int param_size) {
    return (param_size != 0 ? kFrameInstructionSize : 0) + kFrameInstructionSize + 1;
}
// Adds `size` bytes to the local data of the body; returns the new local size.
int reserve_local(Compilation& c, int size);

}  // namespace kc32
