/*
 * Turns key assignments, at top level or inside a key definition, into bindings of the current key
 * list. Each assignment is compiled like a procedure without parameters: its keys are read, its
 * statements or help text become a block, and the closed block is classified into an action code
 * that is bound to the keys. A key definition only points c.keys.current at a new list while its
 * assignments run, so both cases share one path.
 */
#include "ui/key_definitions.h"

#include <array>
#include <string>

#include "codegen/codegen_state.h"
#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "codegen/statements.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/key_names.h"
#include "symbols/symbols.h"
#include "ui/actions.h"
#include "ui/key_bindings.h"
#include "ui/ui_hooks.h"

namespace kc32 {

namespace {

// After a key that could not be read: the rest of the keys of its line are passed over, so
// that the action's statements are still compiled.
void skip_keys_of_line(Compilation& c, int line) {
    for (;;) {
        const Token& t = c.lex.current;
        if (t.line != line) return;
        if (t.code == tok::Key) {  // a key whose text was read but not taken
            next_token(c);
        } else if (t.code == tok::Less || t.code == tok::LessEqual) {
            read_key_name(c);
            next_token(c);
        } else {
            return;
        }
    }
}

// The text a help-line key stands for: a constant string or a string expression.
void compile_help_text(Compilation& c) {
    ExprDesc d;
    if (c.lex.current.code == tok::String)
        constant_string(c, d);
    else
        compile_string_expression(c, d);
    free_expr(d);
}

}  // namespace

void compile_key_assignment(Compilation& c) {
    const int context = c.gen.decl_context;
    c.gen.decl_context = kContextKeyDef;
    c.driver.code_produced = true;
    begin_procedure(c, 0);
    const SourcePos at = c.decl.begin;
    std::array<KeyCode, 2> keys{};
    const bool keys_read = parse_keys(c, keys) != 0;
    if (!keys_read) skip_keys_of_line(c, at.line);

    // In first place the help-line key takes no second key, so one that was read is dropped; in
    // second place, the first key stays as its prefix.
    if (keys_read && is_help_line_key(keys[0])) {
        keys[1] = 0;
        compile_help_text(c);
    } else if (keys_read && is_help_line_key(keys[1])) {
        compile_help_text(c);
    } else {
        compile_statements(c);
    }
    end_procedure(c, kTypeInteger, std::string());

    const int position = c.decl.entry;
    const int length = c.decl.code_length;
    // Unread keys or a block shorter than 2 bytes bind nothing, although the block has been
    // compiled.
    if (keys_read && length >= 2) {
        const ActionCode action = classify_action(c, position, length);
        if (!bind_keys(c.keys, c.keys.current, action.code, keys, length, action.own_block)) {
            report_msg_at(c, at, Msg::DuplicateKey);
            // A refused binding leaves the list unchanged, so a block still in the image would
            // belong to no key.
            if (action.own_block) discard_block(c, position, length);
        }
    }
    map_key_action(c, length);
    c.gen.decl_context = context;
}

void compile_keydef(Compilation& c) {
    progress_dot(c);
    next_token(c);
    const std::string name = c.lex.current.text;
    const int context = c.gen.decl_context;
    c.gen.decl_context = kContextKeyDef;
    Symbol* s = declare_global_object(c, kTypeNone, kKindKeyDef);

    const int saved = c.keys.current;
    const int list = new_key_list(c.keys);
    c.keys.current = list;
    while (c.lex.current.code == tok::Key) compile_key_assignment(c);
    c.keys.current = saved;
    // With a null symbol or one of another kind, the body has still been compiled, but no symbol
    // leads to its list.
    if (s != nullptr && s->kind == kKindKeyDef) {
        s->value = list;
        s->flags |= SYM_DEFINED;
    }
    expect_end_of_body(c, name);
    c.gen.decl_context = context;
}

}  // namespace kc32
