// Typed emission: literal loads, pushes, variable access, built-in calls, string literals and
// the string store family.
#pragma once

#include <cstdint>
#include <string_view>

#include "codegen/instructions.h"
#include "compilation.h"
#include "symbols/symbols.h"

namespace kc32 {

// The type code of a character code: a one-character string carried as its code.
inline constexpr int kTypeCharCode = 0x24;
// Type bits of a variable slot: it holds a reference; the variable is passed by reference.
inline constexpr int kTypeHoldsReference = 0x400;
inline constexpr int kTypeByReference = 0x800;

// Loads `value` into the accumulator with the shortest instruction; the one-byte forms are
// inline.
void emit_wide_literal(Compilation& c, std::int32_t value);
inline void emit_literal(Compilation& c, std::int32_t value) {
    if (value == 0)
        emit_opcode(c, LDLITZERO);
    else if (value == 1)
        emit_opcode(c, LDLITONE);
    else if (value >= -128 && value <= 127)
        emit_opcode_byte(c, LDLITBYTE, value);
    else
        emit_wide_literal(c, value);
}
// Pushes the accumulator; a literal 0 or 1 just loaded becomes PUSHZERO or PUSHONE unless a
// jump lands here. Only that case is out of line. Returns the push emitted.
int emit_push_after_literal(Compilation& c, int literal);
inline int emit_push(Compilation& c) {
    const int last = last_opcode(c.code);
    if (last == LDLITZERO || last == LDLITONE) [[unlikely]]
        return emit_push_after_literal(c, last);
    emit_opcode(c, PUSH);
    return PUSH;
}
// Pushes the value just pushed a second time. A push that took in a load of 0 or 1 left
// nothing in the accumulator, so its copy is the same one-byte push.
void emit_push_again(Compilation& c);
// A call of built-in command `number`; -1 emits nothing.
void emit_builtin(Compilation& c, int number);
// A string literal: LDLITSTR with the text inside bodies, the bare text as data elsewhere.
void emit_string_literal(Compilation& c, int length, const void* bytes);

// Loads and stores of the integer variable at a frame offset (local) or image address
// (global), in their short form where the address fits a byte. The short forms of locals,
// the common case, are inline; the other two functions take every other case.
void emit_global_or_wide_load(Compilation& c, int address, bool global);
void emit_global_or_wide_store(Compilation& c, int address, bool global);
inline void emit_load(Compilation& c, int address, bool global) {
    if (!global && address >= -128 && address <= 127)
        emit_opcode_byte(c, LDLOCALB, address);
    else
        emit_global_or_wide_load(c, address, global);
}
inline void emit_store(Compilation& c, int address, bool global) {
    if (!global && address >= -128 && address <= 127)
        emit_opcode_byte(c, STLOCALB, address);
    else
        emit_global_or_wide_store(c, address, global);
}
// The same for a variable Symbol, by its address and storage.
inline void emit_load(Compilation& c, const Symbol& s) { emit_load(c, s.address, s.global != 0); }
inline void emit_store(Compilation& c, const Symbol& s) { emit_store(c, s.address, s.global != 0); }
// Loads the slot `displacement` bytes from the Symbol's (-4: the maximum length kept below
// a by-reference string parameter).
void emit_load_at(Compilation& c, const Symbol& s, int displacement);
// The address of the variable.
void emit_address(Compilation& c, const Symbol& s);
// The 16-bit image address of a global object (procedure, menu, key definition ...); while
// it is not `placed`, its pending key, with a global fixup that fills in the address once it is.
// Inline: every call of a procedure ends with it.
inline void emit_reference_word(Compilation& c, Symbol& s, bool placed) {
    if (!placed) {
        if (s.address > -4) s.address = new_fixup_key(c, c.global_fixups);
        add_key_reference(c, c.global_fixups, s.address, c.code.position);
    }
    emit_word(c, s.address);
}
// The variable's value, following the reference its slot holds when its type says so.
void emit_load_value(Compilation& c, const Symbol& s);
// Stores the accumulator into the variable; through a reference the reference must have
// been pushed before the value was computed.
void emit_store_value(Compilation& c, const Symbol& s);

// The string stores. `type` is the type of the value in the accumulator: a character code
// uses the character forms.
void emit_string_store(Compilation& c, int max_length, int type);
void emit_substring_store(Compilation& c, int max_length);
void emit_string_append(Compilation& c, int type);
void emit_ref_string_store(Compilation& c, int type);
void emit_ref_substring_store(Compilation& c);
void emit_substring(Compilation& c, int max_length);

// The value of a named constant: a string constant (type exactly 0x28) as a string
// literal of `text`, any other as a literal load of `value`.
void emit_constant_value(Compilation& c, int type, std::int32_t value, std::string_view text);

}  // namespace kc32
