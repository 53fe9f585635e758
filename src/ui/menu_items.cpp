// The items of a menu or menu bar: the text with its hot key, then the enabling expression,
// the action, the flags and the info text of a menu item, or the submenu of a menu-bar item.
#include <array>
#include <string>
#include <string_view>

#include "codegen/expression_parts.h"
#include "codegen/expressions.h"
#include "codegen/preprocessor.h"
#include "codegen/statements.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"
#include "ui/menu_blocks.h"
#include "ui/menu_items.h"
#include "ui/menus.h"

namespace kc32 {

HotKeyText take_hot_key(std::string_view written) {
    HotKeyText r;
    r.text.reserve(written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const char ch = written[i];
        const bool more = i + 1 < written.size();
        if (ch == '\\' && more && written[i + 1] == '&') {
            r.text += '&';
            r.key = '&';
            r.position = static_cast<int>(r.text.size());
            ++i;
        } else if (ch == '&' && more && written[i + 1] == '&') {
            r.text += '&';
            ++i;
        } else if (ch == '&' && more) {
            r.text += written[i + 1];
            r.key = written[i + 1];
            r.position = static_cast<int>(r.text.size());
            ++i;
        } else {
            r.text += ch;
        }
    }
    return r;
}

namespace {

// The close behaviours and the two kinds of unselectable item.
constexpr std::array<std::string_view, 7> kItemFlagWords = {"closebefore", "closeallbefore", "closeafter",
                                                            "closeallafter", "dontclose", "skip", "divide"};
constexpr std::array<std::uint32_t, 7> kItemFlagValues = {0x10000, 0x50000, 0x20000, 0x60000, 0, 0x100000, 0x80000};

constexpr char lower_case(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

// A constant text of at most 255 characters; a longer one is cut with warning 105.
std::string short_text(Compilation& c, const ExprDesc& d, SourcePos at) {
    std::string text = constant_text(d);
    if (text.size() > 255) {
        report_string_truncated(c, at);
        text.resize(255);
    }
    return text;
}

// An info text: a constant string.
void compile_info(Compilation& c, MenuItem& item, MenuHeader& h) {
    const SourcePos at = current_pos(c);
    const int position = c.code.position;
    ExprDesc d;
    constant_string(c, d);
    item.info = short_text(c, d, at);
    free_expr(d);
    set_position(c, position);
    item.flags |= kItemInfo;
    h.flags |= kMenuHasInfo;
}

// `[` expression `:` width `]`: whether the item can be chosen, computed by a block.
void compile_enabling(Compilation& c, MenuItem& item) {
    next_token(c);
    begin_menu_block(c);
    ExprDesc d;
    compile_string_or_numeric(c, d);
    item.flags |= is_string_class(d.type) ? kItemEnabling : kItemNumericEnabling;
    free_expr(d);
    item.enabling_code = end_menu_block(c);
    expect_token(c, tok::Colon);
    item.enabling_width = constant_expression(c);
    expect_rbracket(c);
}

// The action: an expression, normally a call, whose value is not used.
void compile_item_action(Compilation& c, MenuItem& item) {
    begin_menu_block(c);
    ExprDesc d;
    compile_expression(c, d);
    free_expr(d);
    item.action = end_action_block(c);
    item.flags |= kItemAction;
}

// The flags: a word of the flag table or a numeric expression; a value that is not constant
// is computed by a block. The value replaces the close behaviour; the marks of the parts
// already read (enabling, action) stay.
void compile_item_flags(Compilation& c, MenuItem& item) {
    const std::uint32_t parts = item.flags & (kItemNumericEnabling | kItemAction);
    const int word = c.lex.current.code == tok::Identifier ? word_index(c, kItemFlagWords) : -1;
    if (word >= 0) {
        item.flags = kItemFlagValues[static_cast<std::size_t>(word)] | parts;
        next_token(c);
        return;
    }
    const NumericPart part = compile_numeric_block(c);
    if (part.constant) {
        item.flags = static_cast<std::uint32_t>(part.value) | parts;
    } else {
        item.flags_code = part.entry;
        item.flags |= kItemFlagsCode;
    }
}

// A field of a menu item is empty when a comma or `end` follows; a text after the comma
// of an action or flags field starts the next item.
bool field_present(const Compilation& c, bool text_field) {
    const int code = c.lex.current.code;
    if (code == tok::StringLit) return text_field;
    return code != tok::Comma && code != tok::End && code != tok::EndOfFile;
}

void compile_menu_item_fields(Compilation& c, MenuItem& item, MenuHeader& h) {
    if (c.lex.current.code == tok::LBracket) compile_enabling(c, item);
    if (c.lex.current.code != tok::Comma) return;
    next_token(c);
    if (field_present(c, false)) compile_item_action(c, item);
    if (c.lex.current.code != tok::Comma) return;
    next_token(c);
    if (field_present(c, false)) compile_item_flags(c, item);
    if (c.lex.current.code != tok::Comma) return;
    next_token(c);
    if (field_present(c, true)) compile_info(c, item, h);
}

// A menu-bar item: "," and the call of the menu it opens, then optionally ",," and an info text.
void compile_menubar_item_fields(Compilation& c, MenuItem& item, MenuHeader& h) {
    item.flags = 0;
    expect_comma(c);
    Symbol* s = c.lex.current.code == tok::Identifier ? find_symbol(c, c.symbols.global, c.lex.current.text) : nullptr;
    if (s == nullptr || s->kind != kKindMenu) report_msg_here(c, Msg::TypeExpected, {"Menu"});
    begin_menu_block(c);
    compile_command(c);
    item.action = end_action_block(c);
    item.flags |= kItemAction;
    if (c.lex.current.code != tok::Comma) return;
    next_token(c);
    expect_comma(c);
    compile_info(c, item, h);
}

}  // namespace

bool compile_menu_item(Compilation& c, bool menubar, MenuItem& item, MenuHeader& h) {
    const SourcePos at = current_pos(c);
    const int position = c.code.position;
    ExprDesc d;
    compile_expression(c, d);
    const bool text = d.constant && is_string_class(d.type);
    std::string written = text ? short_text(c, d, at) : std::string();
    free_expr(d);
    set_position(c, position);
    if (!text) {
        // The item list ends here; whatever was read in place of a text is reported, even
        // when `end` follows it.
        report_msg_at(c, at, Msg::ConstantStringRequired);
        return false;
    }

    HotKeyText hk = take_hot_key(written);
    item = MenuItem{};
    item.text = std::move(hk.text);
    item.hot_key = lower_case(hk.key);
    item.hot_position = hk.position;
    if (menubar)
        compile_menubar_item_fields(c, item, h);
    else
        compile_menu_item_fields(c, item, h);
    if (item.flags & (kItemSkip | kItemDivide)) {
        item.hot_key = 0;
        item.hot_position = 0;
    }
    if (!(item.flags & kItemAction) && h.has_command) {
        item.action = h.command;
        item.flags |= kItemAction;
    }
    return true;
}

}  // namespace kc32
