// Raw emission into the code buffer and the peephole hooks on the newest instruction, inline:
// every instruction of a program goes through them. They need the Compilation record, and
// compilation.h includes this header after it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codegen/code_buffer.h"
#include "compilation.h"

namespace kc32 {

namespace emission_detail {

// Where the next `size` bytes go, the position moved on past them; the caller has made sure
// they fit. Everything is read before the bytes are written: a byte store may alias any
// field, and the compiler would read them again after each one.
inline std::uint8_t* claim(CodeBuffer& b, int size) {
    const int position = b.position;
    b.position = position + size;
    return b.storage.get() + position;
}

}  // namespace emission_detail

// Each write is tested against the capacity first; a write that does not fit is
// "Macro too long", which ends the run (where a fatal report returns, the write is skipped).
inline void emit_byte(Compilation& c, int value) {  // low 8 bits
    CodeBuffer& b = c.code;
    if (!has_room(b, 1)) [[unlikely]] {
        report_no_room(c);
        return;
    }
    *emission_detail::claim(b, 1) = static_cast<std::uint8_t>(value);
}

inline void emit_word(Compilation& c, int value) {  // low 16 bits
    CodeBuffer& b = c.code;
    if (!has_room(b, 2)) [[unlikely]] {
        report_no_room(c);
        return;
    }
    std::uint8_t* p = emission_detail::claim(b, 2);
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// A value above 65535 is too long.
inline void emit_word_checked(Compilation& c, int value) {
    if (value > 0xFFFF) [[unlikely]]
        report_no_room(c);
    emit_word(c, value);
}

// Marks the opcode as the last instruction.
inline void emit_opcode(Compilation& c, int opcode) {
    CodeBuffer& b = c.code;
    b.last_instruction = b.position;
    c.driver.code_produced = true;
    if (!has_room(b, 1)) [[unlikely]] {
        report_no_room(c);
        return;
    }
    *emission_detail::claim(b, 1) = static_cast<std::uint8_t>(opcode);
}

// An opcode and its one-byte operand.
inline void emit_opcode_byte(Compilation& c, int opcode, int operand) {
    CodeBuffer& b = c.code;
    if (!has_room(b, 2)) [[unlikely]] {
        emit_opcode(c, opcode);
        emit_byte(c, operand);
        return;
    }
    b.last_instruction = b.position;
    c.driver.code_produced = true;
    std::uint8_t* p = emission_detail::claim(b, 2);
    p[0] = static_cast<std::uint8_t>(opcode);
    p[1] = static_cast<std::uint8_t>(operand);
}

// The opcode byte of the newest instruction, or -1.
inline int last_opcode(const Compilation& c) { return last_opcode(c.code); }

// Removes the newest instruction with its operands.
inline void retract_last(Compilation& c) {
    CodeBuffer& b = c.code;
    if (b.last_instruction < 0) return;
    b.position = b.last_instruction;
    b.last_instruction = -1;
}

// Discards code back to `position`; it may also move forward, up to the capacity.
inline void set_position(Compilation& c, int position) {
    CodeBuffer& b = c.code;
    if (position < 0 || position > b.capacity) [[unlikely]] {
        report_bad_position(c, position);
        return;
    }
    b.position = position;
    b.last_instruction = -1;
}

inline void clear_last_instruction(Compilation& c) { c.code.last_instruction = -1; }

// The byte emitted at `position`, or -1 outside the emitted image.
inline int code_byte_at(const Compilation& c, int position) {
    if (position < 0 || position >= c.code.position) return -1;
    return c.code.storage[static_cast<std::size_t>(position)];
}

}  // namespace kc32
