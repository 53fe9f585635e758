// The constant values declarations need, read without the expression compiler: numbers
// (named constants arrive from the lexer as numbers), names of declared integer constants,
// unary minus, and string literals or string constants. Any other operand is reported as
// not constant; operators after an operand are left for the caller, which reports them.
#include "codegen/constant_expression.h"

#include "diagnostics/report.h"
#include "driver/compilation.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// The named constant the current identifier names, or null.
const Symbol* current_constant(Compilation& c) {
    if (c.lex.current.code != tok::Identifier) return nullptr;
    const Symbol* s = lookup_symbol(c, c.lex.current.text);
    if (s == nullptr || s->kind != kKindVariable || (s->flags & SYM_CONSTANT) == 0) return nullptr;
    return s;
}

// One operand; `ok` turns false when it is not an integer constant.
std::int32_t constant_operand(Compilation& c, bool& ok) {
    const Token& t = c.lex.current;
    if (t.code == tok::Number) {
        std::int32_t v = t.value;
        next_token(c);
        return v;
    }
    if (t.code == tok::Minus) {
        next_token(c);
        // Negation wraps like the interpreter's 32-bit arithmetic.
        return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(constant_operand(c, ok)));
    }
    const Symbol* s = current_constant(c);
    if (s != nullptr && (s->type & kTypeClassMask) == 0x10) {
        std::int32_t v = s->value;
        next_token(c);
        return v;
    }
    ok = false;
    if (t.code != tok::EndOfFile) next_token(c);
    return 0;
}

}  // namespace

std::int32_t constant_expression(Compilation& c) {
    SourcePos at{c.lex.current.column, c.lex.current.line, c.lex.current.file};
    bool ok = true;
    std::int32_t v = constant_operand(c, ok);
    if (!ok) {
        report_msg_at(c, at, Msg::ConstantExpressionExpected);
        return 0;
    }
    return v;
}

int constant_string_length(Compilation& c) {
    std::int32_t v = constant_expression(c);
    if (v < 0 || v > 255) report_msg_here(c, Msg::InvalidStringLength);
    return v;
}

bool constant_string(Compilation& c, std::string& text) {
    text.clear();
    const Token& t = c.lex.current;
    if (t.code == tok::StringLit) {
        text.assign(t.text, 0, static_cast<std::size_t>(t.length));
        next_token(c);
        return true;
    }
    const Symbol* s = current_constant(c);
    if (s != nullptr && s->type == kTypeString) {
        text = s->text;
        next_token(c);
        return true;
    }
    report_msg_here(c, Msg::ConstantStringRequired);
    if (t.code != tok::EndOfFile) next_token(c);
    return false;
}

}  // namespace kc32
