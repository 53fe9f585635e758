// The options written before the items of a menu, a menu bar or a help section's window:
// one table of words with the places each is allowed, searched from its last entry to its
// first.
#include <array>
#include <string>
#include <string_view>

#include "codegen/expressions.h"
#include "codegen/preprocessor.h"
#include "codegen/statements.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"
#include "ui/menu_blocks.h"
#include "ui/menus.h"

namespace kc32 {

namespace {

enum class Option { Command, Title, NoEscape, NoKeys, Width, X, Y, History, Height, KeyDef, CheckBoxes };

struct OptionEntry {
    std::string_view word;
    int mask;  // kOptionsMenu, kOptionsMenuBar, kOptionsHelp
    Option option;
};

constexpr std::array<OptionEntry, 11> kOptions = {{
    {"command", 1, Option::Command},
    {"title", 5, Option::Title},
    {"noescape", 1, Option::NoEscape},
    {"nokeys", 1, Option::NoKeys},
    {"width", 5, Option::Width},
    {"x", 5, Option::X},
    {"y", 5, Option::Y},
    {"history", 3, Option::History},
    {"height", 4, Option::Height},
    {"keydef", 3, Option::KeyDef},
    {"checkboxes", 1, Option::CheckBoxes},
}};

// The option named by the current token and allowed by `mask`, or null.
const OptionEntry* find_option(const Compilation& c, int mask) {
    for (std::size_t i = kOptions.size(); i-- > 0;)
        if (names_equal(c.lex.current.text, kOptions[i].word)) return (kOptions[i].mask & mask) ? &kOptions[i] : nullptr;
    return nullptr;
}

// "history", with the token after the word: a constant value becomes the history byte; any
// other value is computed by a block the editor runs.
void compile_history(Compilation& c, MenuHeader& h) {
    h.flags |= kMenuHistory;
    if (c.lex.current.code != tok::Equal) {
        h.history = 1;
        return;
    }
    next_token(c);
    const NumericPart part = compile_numeric_block(c);
    if (part.constant) {
        h.history = part.value;
    } else {
        h.flags |= kMenuHistoryCode;
        h.history_code = part.entry;
    }
}

// "keydef = Name": the key definition whose keys the items show.
void compile_option_keydef(Compilation& c, MenuHeader& h) {
    Symbol* s = c.lex.current.code == tok::Identifier ? find_symbol(c, c.symbols.global, c.lex.current.text) : nullptr;
    if (s == nullptr || s->kind != kKindKeyDef) {
        report_msg_here(c, Msg::TypeExpected, {"KeyDef"});
        s = nullptr;  // reached only where fatal reports return
    }
    if (s != nullptr) s->flags |= SYM_REFERENCED;
    h.keydef = s;
    next_token(c);
}

// "command = call": the action of the items that have none.
void compile_option_command(Compilation& c, MenuHeader& h) {
    begin_menu_block(c);
    compile_command(c);
    h.command = end_action_block(c);
    h.has_command = true;
}

void compile_option(Compilation& c, Option option, MenuHeader& h) {
    if (option == Option::History) {
        compile_history(c, h);
        return;
    }
    switch (option) {
        case Option::NoEscape: h.flags &= ~kMenuEscape; return;
        case Option::NoKeys: h.flags &= ~kMenuShowKeys; return;
        case Option::CheckBoxes: h.flags |= kMenuCheckBoxes; return;
        default: break;
    }
    expect_equal(c);
    switch (option) {
        case Option::Command: compile_option_command(c, h); break;
        case Option::Title: {
            const SourcePos at = current_pos(c);
            constant_string(c, h.title);
            if (h.title.size() > 255) {
                report_string_truncated(c, at);
                h.title.resize(255);
            }
            break;
        }
        case Option::Width: h.width = constant_expression(c) & 0xFF; break;
        case Option::Height: h.height = constant_expression(c) & 0xFF; break;
        case Option::X: h.x = constant_expression(c) & 0xFFFF; break;
        case Option::Y: h.y = constant_expression(c) & 0xFFFF; break;
        case Option::KeyDef: compile_option_keydef(c, h); break;
        default: report_msg_here(c, Msg::InvalidMenuOption); break;
    }
}

bool at_option(const Compilation& c) {
    const int code = c.lex.current.code;
    return code == tok::Identifier || code == tok::Proc || code == tok::KeyDef || code == tok::Hash;
}

}  // namespace

void compile_menu_options(Compilation& c, int mask, MenuHeader& header) {
    while (at_option(c)) {
        if (c.lex.current.code == tok::Hash) {
            compile_directive(c);
            continue;
        }
        const OptionEntry* e = find_option(c, mask);
        if (e == nullptr) {
            report_msg_here(c, Msg::UnknownMenuOption, {c.lex.current.text});
            next_token(c);
            continue;
        }
        next_token(c);
        compile_option(c, e->option, header);
    }
}

}  // namespace kc32
