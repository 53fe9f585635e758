// Looking up the current token, with access to the members of a register record.
#include "driver/compilation.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

Symbol* lookup_qualified(Compilation& c, bool members) {
    Symbol* s = lookup_symbol(c, c.lex.current.text);
    return members ? follow_member(c, s) : s;
}

Symbol* follow_member(Compilation& c, Symbol* s) {
    if (s == nullptr || s->type != kTypeRecord) return s;
    s->flags |= SYM_REFERENCED | SYM_DEFINED;
    next_token(c);
    expect_token(c, tok::Dot);
    if (!s->members) return nullptr;
    return find_symbol(c, *s->members, c.lex.current.text);
}

}  // namespace kc32
