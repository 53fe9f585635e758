// `menu` and `menubar`: the declaration, its options and items, and the menu record written
// at the menu's address, after the code blocks of its items.
#include "ui/menus.h"

#include <algorithm>
#include <cstdlib>

#include "codegen/code_buffer.h"
#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "codegen/fixups.h"
#include "codegen/preprocessor.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"
#include "ui/ui_hooks.h"
#include "ui/menu_items.h"

namespace kc32 {

namespace {

constexpr int kMenuRecordMark = 0xF7;

constexpr char upper_case(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// A text with its length byte in front.
void emit_counted_text(Compilation& c, const std::string& text) {
    // A text longer than 255 bytes is cut to its first 255, so the length byte agrees with the
    // bytes after it.
    const int n = static_cast<int>(std::min<std::size_t>(text.size(), 255));
    emit_byte(c, n);
    emit_bytes(c, n, text.data());
}

// The test for enabling covers the numeric kind too, because 0xC000000 contains the bit 0x4000000.
// The enabling width counts by its absolute value: a text of 8 characters with check boxes and an
// enabling width of -5 takes 8 + 2 + 2 + 3 + 5 = 20.
int item_width(const MenuItem& item, const MenuHeader& h, bool menubar) {
    int w = static_cast<int>(item.text.size()) + 2;
    if (h.flags & kMenuCheckBoxes) w += 2;
    if (!menubar && (item.flags & kItemEnabling)) w += 3 + std::abs(item.enabling_width);
    return w;
}

// The menu's width: the option raised to the widest item, or, in a menu bar, to the sum of
// the items' widths.
int menu_width(const MenuState& m, bool menubar) {
    long width = 0;
    for (const MenuItem& item : m.items) {
        const int w = item_width(item, m.header, menubar);
        // Items of 10 and 14 give 14 in a menu and 24 in a menu bar; a width option of 30 raises
        // either to 30.
        width = menubar ? width + w : std::max<long>(width, w);
    }
    return static_cast<int>(std::max<long>(width, m.header.width));
}

// The flags go first because they tell which of the later fields are present. An item without an
// action ends before the action word, and the key-name word exists only when the menu shows keys.
void write_item(Compilation& c, const MenuItem& item, int width, int width_byte) {
    MenuState& m = c.menus;
    emit_long(c, static_cast<std::int32_t>(item.flags));
    if (item.flags & kItemFlagsCode) emit_word(c, item.flags_code);
    emit_byte(c, item.hot_position);
    emit_counted_text(c, item.text);
    if (item.flags & kItemInfo) emit_counted_text(c, item.info);
    if (item.flags & kItemEnabling) {
        emit_word(c, item.enabling_code);
        emit_byte(c, item.enabling_width);
    }
    if (!(item.flags & kItemAction)) return;
    emit_word(c, item.action.code);
    if (!(m.header.flags & kMenuShowKeys)) return;
    // The position must be taken before the -1 is emitted: it is the address of that word, which
    // holds -1 until the key names are filled in.
    m.key_items.push_back(
        KeyNameItem{item.action, m.header.keydef, c.code.position, width, width_byte});
    emit_word(c, -1);
}

// The record at the current position: header, name, title, hot keys, history block, items.
void write_menu_record(Compilation& c, const std::string& name, bool menubar) {
    MenuState& m = c.menus;
    const MenuHeader& h = m.header;
    // The start is kept for the width byte's address: one mark byte, two flag bytes and one count
    // byte come before it, hence record + 4 below.
    const int record = c.code.position;
    const int width = menu_width(m, menubar);
    emit_byte(c, kMenuRecordMark);
    emit_word(c, h.flags);
    emit_byte(c, static_cast<int>(m.items.size()));
    emit_byte(c, std::min(width, 255));
    emit_byte(c, h.history);
    emit_word(c, h.x);
    emit_word(c, h.y);
    emit_counted_text(c, name);
    emit_counted_text(c, h.title);
    for (const MenuItem& item : m.items) emit_byte(c, item.hot_key);
    if (menubar)
        for (const MenuItem& item : m.items) emit_byte(c, upper_case(item.hot_key));
    if (h.flags & kMenuHistoryCode) emit_word(c, h.history_code);
    for (const MenuItem& item : m.items) write_item(c, item, item_width(item, h, menubar), record + 4);
    // The test uses the width before it was cut to a byte, so 201 and 300 are both reported and
    // 200 is not.
    if (width > kScreenWidthLimit) report_msg_here(c, Msg::MenuWidthTooLarge);
}

}  // namespace

void compile_menu(Compilation& c) {
    MenuState& m = c.menus;
    c.gen.decl_context = kContextMenu;
    m.header = MenuHeader{};
    // key_items is not cleared here: it gathers entries from one menu to the next until the key
    // names are filled in.
    m.items.clear();

    const bool menubar = c.lex.current.code == tok::MenuBar;
    const SourcePos keyword = current_pos(c);
    // The items' code blocks are emitted while the items are parsed, so they lie between this
    // position and the record.
    const int first_block = c.code.position;
    next_token(c);
    const std::string name = c.lex.current.text;
    progress_dot(c);
    Symbol* s = declare_global_object(c, kTypeInteger, kKindMenu);
    if (c.options.bound_output) s->flags |= SYM_PUBLIC;  // the bound interface lists menus
    expect_lparen(c);
    expect_rparen(c);

    MenuHeader& h = m.header;
    if (menubar) {
        h.flags = kMenuBarStartFlags;
        h.history = 1;
        h.x = h.y = 1;
    } else {
        h.flags = kMenuStartFlags;
    }
    compile_menu_options(c, menubar ? kOptionsMenuBar : kOptionsMenu, h);
    // Tested after the options, which may change the position. A menu bar starts at 1, 1 and gets
    // these flags only if an option sets a 0.
    if (h.x == 0) h.flags |= kMenuXZero;
    if (h.y == 0) h.flags |= kMenuYZero;

    bool selectable = false;
    int count = 0;
    while (c.lex.current.code != tok::End && c.lex.current.code != tok::EndOfFile) {
        if (c.lex.current.code == tok::Hash) {
            compile_directive(c);
            continue;
        }
        if (++count > kMaxMenuItems) report_msg_here(c, Msg::TooManyMenuOptions);
        MenuItem item;
        if (!compile_menu_item(c, menubar, item, h)) break;
        // Dividers and skipped items do not count as selectable; a menu made up of them alone is
        // reported at its keyword.
        if (!(item.flags & (kItemSkip | kItemDivide))) selectable = true;
        m.items.push_back(std::move(item));
    }
    expect_end_of_body(c, name);
    if (!selectable) report_msg_at(c, keyword, Msg::NoSelectableMenuOptions);

    const int record = c.code.position;
    // An address below -1 stands for references made before the menu had a place. They must be
    // patched before the next line overwrites the address that leads to them.
    if (s->address < -1) place_fixups(c.global_fixups, s->address, record);
    s->address = record;
    s->flags |= SYM_PLACED | SYM_DEFINED;
    write_menu_record(c, name, menubar);
    map_menu(c, *s, record - first_block, c.code.position - record);
}

// Declares the name without giving it an address or the defined flag; compile_menu sets both when
// it reaches the menu itself.
void compile_forward_menu(Compilation& c) {
    next_token(c);
    declare_global_object(c, kTypeInteger, kKindMenu);
    expect_lparen(c);
    expect_rparen(c);
}

}  // namespace kc32
