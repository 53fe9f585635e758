#include "codegen/emit.h"

#include "codegen/code_buffer.h"
#include "codegen/codegen_state.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Maximum length carried by an append: the destination is a 255-byte temporary.
constexpr int kAppendLength = 255;

// Only the low six bits count, so flags above them do not matter: 0x424 is still a character code,
// while 0x28 is not.
bool is_char_code(int type) { return (type & 0x3F) == kTypeCharCode; }

}  // namespace

void emit_wide_literal(Compilation& c, std::int32_t value) {
    if (value >= -32768 && value <= 32767) {
        emit_opcode(c, LDLITINT);
        emit_word(c, value);
    } else {
        emit_opcode(c, LDLITLONG);
        emit_long(c, value);
    }
}

int emit_push_after_literal(Compilation& c, int literal) {
    if (!has_fixup_to(c.body_fixups, c.code.position)) {
        retract_last(c);
        const int push = literal == LDLITZERO ? PUSHZERO : PUSHONE;
        emit_opcode(c, push);
        return push;
    }
    emit_opcode(c, PUSH);
    return PUSH;
}

void emit_push_again(Compilation& c) {
    // After a plain PUSH the last opcode is no literal load, so emit_push pushes the accumulator
    // once more.
    const int first = last_opcode(c.code);
    if (first == PUSHZERO || first == PUSHONE)
        emit_opcode(c, first);
    else
        emit_push(c);
}

void emit_builtin(Compilation& c, int number) {
    if (number == -1) return;
    if (number < 256) {
        emit_opcode(c, number);
        return;
    }
    emit_opcode_byte(c, ((number >> 8) & 0xFF) + kBuiltinPrefixBias, number & 0xFF);
}

void emit_string_literal(Compilation& c, int length, const void* bytes) {
    // The length word and the text are the same in both forms; only the opcode depends on the
    // context.
    if (c.gen.decl_context > kContextConfig) emit_opcode(c, LDLITSTR);
    emit_word(c, length);
    emit_bytes(c, length, bytes);
}

void emit_global_or_wide_load(Compilation& c, int address, bool global) {
    if (global && address < 256) {
        emit_opcode_byte(c, LDGLOBALB, address);
    } else if (global) {
        emit_opcode(c, LDGLOBAL);
        emit_word_checked(c, address);
    } else {
        emit_opcode(c, LDLOCAL);
        emit_word_checked(c, address);
    }
}

void emit_global_or_wide_store(Compilation& c, int address, bool global) {
    if (global && address < 256) {
        emit_opcode_byte(c, STGLOBALB, address);
    } else if (global) {
        emit_opcode(c, STGLOBAL);
        emit_word_checked(c, address);
    } else {
        emit_opcode(c, STLOCAL);
        emit_word_checked(c, address);
    }
}

void emit_load_at(Compilation& c, const Symbol& s, int displacement) {
    // The displacement is added before the form is chosen: a local at -126 with displacement -4
    // becomes -130 and needs the word form.
    emit_load(c, s.address + displacement, s.global != 0);
}

void emit_address(Compilation& c, const Symbol& s) {
    // Addresses have no short form here; the operand is a word even for small values.
    emit_opcode(c, s.global ? ADDRGLOBAL : ADDRLOCAL);
    emit_word_checked(c, s.address);
}

// The slot's content is loaded first; for a reference, LDIND then replaces it with the value it
// refers to.
void emit_load_value(Compilation& c, const Symbol& s) {
    emit_load(c, s);
    if (s.type & kTypeHoldsReference) emit_opcode(c, LDIND);
}

void emit_store_value(Compilation& c, const Symbol& s) {
    // This tests a different bit from emit_load_value. Type 0xC12 has both bits and goes through
    // the reference both ways, while 0x428 has only 0x400: it loads through the reference but
    // stores into the slot itself.
    if (s.type & kTypeByReference)
        emit_opcode(c, STIND);
    else
        emit_store(c, s);
}

void emit_string_store(Compilation& c, int max_length, int type) {
    emit_opcode_byte(c, is_char_code(type) ? STCHR : STSTR, max_length);
}

void emit_substring_store(Compilation& c, int max_length) {
    emit_opcode_byte(c, STSUBSTR, max_length);
}

void emit_string_append(Compilation& c, int type) {
    emit_opcode_byte(c, is_char_code(type) ? CATCHR : CATSTR, kAppendLength);
}

// Unlike emit_string_store, this writes no maximum length after the opcode.
void emit_ref_string_store(Compilation& c, int type) { emit_opcode(c, is_char_code(type) ? STCHRREF : STSTRREF); }

void emit_ref_substring_store(Compilation& c) { emit_opcode(c, STSUBSTRREF); }

void emit_substring(Compilation& c, int max_length) {
    emit_opcode_byte(c, SUBSTR, max_length);
}

void emit_constant_value(Compilation& c, int type, std::int32_t value, std::string_view text) {
    // The comparison covers the whole type, so a string type with further bits set takes the
    // literal path and `text` is ignored.
    if (type == kTypeString)
        emit_string_literal(c, static_cast<int>(text.size()), text.data());
    else
        emit_literal(c, value);
}

}  // namespace kc32
