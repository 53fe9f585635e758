// Named constants: `constant a, b = 10, c` and the single form of #define. A constant has
// no storage; its value lives in its Symbol.
#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "compilation.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// A one-character string literal stands for its character code; anything else is a
// constant expression.
std::int32_t constant_value(Compilation& c) {
    const Token& t = c.lex.current;
    if (t.code == tok::StringLit && t.length == 1) {
        std::int32_t v = static_cast<unsigned char>(t.text[0]);
        next_token(c);
        return v;
    }
    return constant_expression(c);
}

}  // namespace

Symbol* compile_constant_declaration(Compilation& c, bool single) {
    if (!single) next_token(c);  // #define has read its name already
    // Constants of key definitions are global like those of the top level.
    const int context = c.gen.decl_context;
    const bool global = context == kContextTopLevel || context == kContextKeyDef;
    std::int32_t value = 0;
    for (;;) {
        Symbol* s = declare_current(c, global ? kDeclareGlobal : 0);
        s->kind = kKindVariable;
        s->type = kTypeInteger;
        s->flags = kConstantFlags;
        next_token(c);
        if (single) {
            value = constant_value(c);
        } else if (c.lex.current.code == tok::Equal) {
            next_token(c);
            value = constant_value(c);
        } else {
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
        }
        s->value = value;
        if (single || c.lex.current.code != tok::Comma) return s;
        next_token(c);
    }
}

}  // namespace kc32
