// Looking up the current token, with access to the members of a register record.
#include "compilation.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

Symbol* lookup_qualified(Compilation& c, bool members) {
    Symbol* s = lookup_symbol(c, c.lex.current.text);
    return members ? follow_member(c, s) : s;
}

Symbol* follow_record_member(Compilation& c, Symbol* s) {
    s->flags |= SYM_REFERENCED | SYM_DEFINED;
    next_token(c);
    expect_token(c, tok::Dot);
    if (!s->members) return nullptr;
    return find_symbol(c, *s->members, c.lex.current.text);
}

Symbol* expect_symbol_of_kind(Compilation& c, std::string_view name, int kind) {
    Symbol* s = lookup_qualified(c, true);
    // The symbol is returned even after the message, so callers can receive null or a symbol of
    // another kind.
    if (s == nullptr || s->kind != kind) report_msg_here(c, Msg::TypeExpected, {name});
    return s;
}

}  // namespace kc32
