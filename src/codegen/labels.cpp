#include "codegen/labels.h"

#include "codegen/fixups.h"
#include "codegen/jumps.h"
#include "compilation.h"
#include "frontend/lexer.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

constexpr int kLabelPlacedFlags = SYM_VALUED | SYM_PLACED | SYM_DEFINED;

// A local name of another kind cannot be used as a label.
bool is_label(Compilation& c, const Symbol& s) {
    if (s.kind == kKindLabel) return true;
    report_type_mismatch(c);
    return false;
}

}  // namespace

void define_label(Compilation& c, SourcePos pos, std::string_view name) {
    // Looked up without marking: defining a label is no use of it.
    Symbol* found = c.symbols.local.find(name);
    if (found == nullptr) {
        bool existed = false;
        Symbol* s = declare_symbol(c, existed, pos, 0, c.symbols.local, name);
        s->kind = kKindLabel;
        s->type = kTypeNone;
        s->flags = kLabelPlacedFlags;
        // A marker record, so that the place is seen as a jump target.
        s->address = add_fixup(c, c.body_fixups, c.code.position, -1, FIX_REF);
        return;
    }
    Symbol& s = *found;
    if (!is_label(c, s)) return;
    if (s.flags & SYM_PLACED) {
        report_msg_at(c, pos, Msg::DuplicateLabel, {name});
        return;
    }
    place_fixups(c.body_fixups, s.address, c.code.position);
    s.address = c.code.position;
    s.flags |= kLabelPlacedFlags;
}

void compile_goto(Compilation& c, int kind) {
    Symbol* s = find_symbol(c, c.symbols.local, c.lex.current.text);
    if (s != nullptr) {
        if (is_label(c, *s)) emit_jump(c, false, s->address, kind);
    } else {
        s = declare_current(c, 0);
        s->kind = kKindLabel;
        s->type = kTypeNone;
        s->flags = SYM_REFERENCED;
        s->address = emit_jump(c, false, -1, kind);
    }
    next_token(c);
}

}  // namespace kc32
