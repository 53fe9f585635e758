// The loops: while, repeat ... until, loop ... endloop, do n times, and for. Each keeps
// the break and continue targets of the innermost loop while its body is compiled.
#include <optional>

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
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

int continue_key(const Compilation& c) { return c.body_fixups.continue_key; }

// A counting loop's continue must reach the code that counts on, which is emitted after the
// body: continue statements inside the body jump to a fresh key, placed by place_step.
// Returns the loop top's key, which the jump back still uses.
int open_step_continue(Compilation& c) {
    const int top = continue_key(c);
    c.body_fixups.continue_key = new_fixup_key(c, c.body_fixups);
    return top;
}

// Places the continue key of a counting loop here, where its counting code starts.
void place_step(Compilation& c) { place_here(c, continue_key(c)); }

// Advances past the current word when it is `word`; true when it was.
bool accept_loop_word(Compilation& c, std::string_view word) {
    if (!names_equal(c.lex.current.text, word)) return false;
    next_token(c);
    return true;
}

}  // namespace

// top: condition, JF out; body; JMP top; out:
void compile_while(Compilation& c) {
    const int outer_continue = open_continue(c, FIX_REF);
    const int outer_break = open_break(c);
    next_token(c);
    compile_condition(c);
    const int out = emit_jump(c, true, -1, JF);
    compile_statements(c);
    expect_keyword(c, tok::EndWhile);
    emit_jump(c, false, continue_key(c), JMP);
    place_here(c, out);
    close_break(c, outer_break);
    restore_continue(c, outer_continue);
}

// top: body; condition; JF top. A continue inside belongs to the enclosing loop.
void compile_repeat(Compilation& c) {
    const int top = add_fixup(c, c.body_fixups, c.code.position, -1, JF);
    const int outer_break = open_break(c);
    next_token(c);
    compile_statements(c);
    if (c.options.debug_info) debug_record_line(c, c.code.position, c.lex.current.line);
    expect_keyword(c, tok::Until);
    compile_condition(c);
    emit_jump(c, true, top, JF);
    close_break(c, outer_break);
}

// top: body; JMP top. A body that can never leave (no break, goto, halt or return
// anywhere inside, nested loops of this kind aside) is worth a warning.
void compile_loop(Compilation& c) {
    const int outer_continue = open_continue(c, FIX_REF);
    const int outer_break = open_break(c);
    const SourcePos at = current_pos(c);
    const bool outer_exit_seen = c.gen.exit_seen;
    c.gen.exit_seen = false;
    next_token(c);
    compile_statements(c);
    if (!c.gen.exit_seen) report_msg_at(c, at, Msg::PossiblyInfiniteLoop);
    expect_keyword(c, tok::EndLoop);
    emit_jump(c, false, continue_key(c), JMP);
    close_break(c, outer_break);
    restore_continue(c, outer_continue);
    c.gen.exit_seen = outer_exit_seen;
}

// count -> slot; [skip unless 0 < count]; top: body; step: slot - 1 -> slot; JT top; skip:
// A continue goes to step, so that it counts the round.
void compile_do(Compilation& c) {
    next_token(c);
    const HiddenSlot counter = reserve_hidden_slot(c);
    ExprDesc n;
    compile_numeric(c, n);
    emit_store(c, counter.offset, false);
    if (!accept_loop_word(c, "times")) report_expected(c, "'times'");

    int skip = 0;
    const bool guarded = !(n.constant && n.value > 0);
    if (guarded) {
        emit_push(c);
        emit_opcode(c, LDLITZERO);
        emit_opcode(c, SWAP);
        emit_opcode(c, LT);
        skip = emit_jump(c, false, -1, JF);
    }
    const int outer_continue = open_continue(c, FIX_REF);
    const int top = open_step_continue(c);
    const int outer_break = open_break(c);
    compile_statements(c);
    expect_keyword(c, tok::EndDo);

    place_step(c);
    emit_load(c, counter.offset, false);
    emit_opcode(c, DEC);
    emit_store(c, counter.offset, false);
    emit_jump(c, false, top, JT);
    if (guarded) place_here(c, skip);
    close_break(c, outer_break);
    restore_continue(c, outer_continue);
    release_hidden_slot(c, counter);
    free_expr(n);
}

// v = start; limit -> slot; [step -> slot]; acc = v;
// top: compare with the limit, JT out; body; step: v = v +/- step (acc keeps it); JMP top;
// out: A continue goes to step: it counts the round and reloads v for the test.
void compile_for(Compilation& c) {
    next_token(c);
    Symbol* p = compile_assignment_statement(c);
    // Keeps the loop compilable after a target that was refused; made only then.
    std::optional<Symbol> stand_in;
    if (p == nullptr || (p->flags & SYM_CONSTANT)) {
        stand_in.emplace();
        stand_in->kind = kKindVariable;
        stand_in->type = kTypeInteger;
        stand_in->address = -4;
        p = &*stand_in;
    }
    p->flags |= SYM_REFERENCED;

    bool up = true;
    if (accept_loop_word(c, "to")) {
        up = true;
    } else if (accept_loop_word(c, "downto")) {
        up = false;
    } else {
        report_expected(c, "'to' or 'downto'");
        next_token(c);
    }

    const HiddenSlot limit = reserve_hidden_slot(c);
    compile_numeric_value(c);
    emit_store(c, limit.offset, false);
    bool stepped = false;
    HiddenSlot step;
    if (c.lex.current.code == tok::By) {
        next_token(c);
        compile_numeric_value(c);
        step = reserve_hidden_slot(c);
        emit_store(c, step.offset, false);
        stepped = true;
    }

    emit_load_value(c, *p);
    const int outer_continue = open_continue(c, FIX_REF);
    const int top = open_step_continue(c);
    emit_push(c);
    emit_load(c, limit.offset, false);
    if (up) emit_opcode(c, SWAP);
    emit_opcode(c, LT);  // up: limit < v; down: v < limit
    const int out = emit_jump(c, false, -1, JT);

    const int outer_break = open_break(c);
    compile_statements(c);
    expect_keyword(c, tok::EndFor);

    place_step(c);
    const bool by_reference = (p->type & kTypeByReference) != 0;
    if (by_reference) {
        emit_load(c, *p);
        emit_push(c);
    }
    emit_load_value(c, *p);
    if (stepped) {
        emit_push(c);
        emit_load(c, step.offset, false);
        emit_opcode(c, up ? ADD : SUB);
    } else {
        emit_opcode(c, up ? INC : DEC);
    }
    if (by_reference)
        emit_opcode(c, STIND);
    else
        emit_store(c, *p);

    emit_jump(c, false, top, JMP);
    place_here(c, out);
    close_break(c, outer_break);
    restore_continue(c, outer_continue);
    if (stepped) release_hidden_slot(c, step);
    release_hidden_slot(c, limit);
}

}  // namespace kc32
