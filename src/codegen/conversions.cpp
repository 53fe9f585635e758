// Conversions between one-character strings and character codes, and the normalisation of
// truth values.
#include "codegen/code_buffer.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "symbols/symbols.h"

namespace kc32 {

void release_text(ExprDesc& d) {
    d.text.clear();
    d.text.shrink_to_fit();
    d.size = 0;
}

void char_code_to_string(Compilation& c, bool code, ExprDesc& d) {
    d.type = kTypeString;
    d.size = 1;
    if (d.constant) {
        d.text.assign(1, static_cast<char>(d.value));
        if (code) {
            set_position(c, d.start);
            emit_string_literal(c, 1, d.text.data());
        }
        return;
    }
    if (!code) return;
    // The character goes into a fresh one-character temporary whose address is the value.
    emit_push(c);
    reserve_string_temp(c, 1);
    emit_opcode(c, SWAP);
    emit_string_store(c, 1, kTypeCharCode);
}

void string_to_char_code(Compilation& c, bool code, ExprDesc& d) {
    d.type = kTypeCharCode;
    if (d.constant) {
        d.value = d.text.empty() ? 0 : static_cast<unsigned char>(d.text[0]);
        d.text.clear();
        d.size = 1;
        if (code) {
            set_position(c, d.start);
            emit_literal(c, d.value);
        }
        return;
    }
    if (!code) return;
    // The first character lies behind the 16-bit length.
    emit_opcode(c, INC);
    emit_opcode(c, INC);
    emit_opcode(c, LDBYTE);
}

}  // namespace kc32
