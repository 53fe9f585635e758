// case selector when item, lo..hi, ... statements ... [otherwise statements] endcase.
// The selector stays on the stack while the items are tested; every path pops it once:
// a matching item jumps to its body, which starts with POP, a `when` that does not match
// falls through to the next, and the last to the POP before `otherwise`.
#include "codegen/code_buffer.h"
#include "codegen/debug_lines.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "codegen/jumps.h"
#include "codegen/statement_parts.h"
#include "codegen/statements.h"
#include "compilation.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"

namespace kc32 {

namespace {

constexpr int kNone = -1;  // no key pending

// Keys pending while one `when` is compiled.
struct WhenKeys {
    int body = kNone;   // matched: go to the body
    int next = kNone;   // a single value did not match: try the next `when`
    int range = kNone;  // outside a range: try the next item, or the next `when`
};

// One item, from the "when" or "," before it to the token after it.
void compile_case_item(Compilation& c, const ExprDesc& selector, WhenKeys& k) {
    if (k.range != kNone) {
        place_here(c, k.range);
        k.range = kNone;
    }
    ExprDesc s = selector;
    emit_opcode(c, DUP);
    next_token(c);
    SourcePos at = current_pos(c);
    ExprDesc v;
    compile_expression(c, v);
    check_same_class(c, at, s.type, v.type);

    if (c.lex.current.code == tok::DotDot) {
        selector_comparison(c, false, false, v, s);  // selector < lo
        emit_opcode(c, NOT);
        k.range = emit_jump(c, true, k.range, JF);
        emit_opcode(c, DUP);
        next_token(c);
        at = current_pos(c);
        ExprDesc hi;
        compile_expression(c, hi);
        check_same_class(c, at, s.type, hi.type);
        selector_comparison(c, true, false, hi, s);  // hi < selector
        free_expr(hi);
        if (c.lex.current.code == tok::Comma) {
            k.body = emit_jump(c, true, k.body, JF);
        } else {
            emit_opcode(c, NOT);
            k.range = emit_jump(c, true, k.range, JF);
        }
    } else {
        selector_comparison(c, false, true, v, s);
        if (c.lex.current.code == tok::Comma) {
            emit_opcode(c, NOT);
            k.body = emit_jump(c, true, k.body, JF);
        } else {
            k.next = emit_jump(c, true, k.next, JF);
        }
    }
    free_expr(v);
}

}  // namespace

void compile_case(Compilation& c) {
    TempArea& temps = c.expr.temps;
    const int outer_floor = temps.floor;
    next_token(c);
    ExprDesc selector;
    compile_expression(c, selector);
    make_truth(c, selector);
    temps.floor = temps.used;  // the selector's temporaries live through the whole statement
    emit_push(c);

    int end = kNone;
    while (c.lex.current.code == tok::When) {
        if (c.options.debug_info) debug_record_line(c, c.code.position, c.lex.current.line);
        WhenKeys k;
        do {
            compile_case_item(c, selector, k);
        } while (c.lex.current.code == tok::Comma);
        if (k.body != kNone) place_here(c, k.body);
        emit_opcode(c, POP);
        compile_statements(c);
        if (k.next != kNone || k.range != kNone) {
            end = emit_jump(c, false, end, JMP);
            if (k.next != kNone) place_here(c, k.next);
            if (k.range != kNone) place_here(c, k.range);
        }
    }
    emit_opcode(c, POP);
    if (c.lex.current.code == tok::Otherwise) {
        if (c.options.debug_info) debug_record_line(c, c.code.position, c.lex.current.line);
        next_token(c);
        compile_statements(c);
    }
    expect_keyword(c, tok::EndCase);
    if (end != kNone) place_here(c, end);
    temps.floor = outer_floor;
    free_expr(selector);
}

}  // namespace kc32
