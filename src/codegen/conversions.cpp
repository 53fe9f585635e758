// Conversions between one-character strings and character codes, and the normalisation of
// truth values.
#include "codegen/code_buffer.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "symbols/symbols.h"

namespace kc32 {

void free_expr(ExprDesc& d) {
    if (d.type != kTypeString || !d.constant) return;
    d.text.clear();
    d.text.shrink_to_fit();
    d.size = 0;
}

void to_string(Compilation& c, bool code, ExprDesc& d) {
    if (!is_char_kind(d.type)) return;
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

void to_char(Compilation& c, bool code, ExprDesc& d) {
    if (type_kind(d.type) != kTypeString) return;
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

// An integer operand of a reduced comparison ("x <> 0" kept as x) may carry the reference
// bits of a `var integer` parameter: its kind, not the whole type, says it needs TOBOOL.
void make_truth(Compilation& c, ExprDesc& d) {
    if (d.truth == 0 || type_kind(d.type) != kTypeInteger) return;
    emit_opcode(c, TOBOOL);
    d.truth = 0;
    d.type = kTypeBool;
}

}  // namespace kc32
