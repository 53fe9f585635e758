#include "ui/help_sections.h"

#include <algorithm>
#include <string>

#include "codegen/code_buffer.h"
#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "codegen/preprocessor.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"
#include "ui/menus.h"
#include "ui/text_packing.h"
#include "ui/ui_hooks.h"

namespace kc32 {

namespace {

// The window header in front of a help section's title: a zero byte, the flags, height,
// width, a zero byte, x and y.
constexpr int kHelpHeaderSize = 10;
constexpr int kMaxHelpHeight = 255;

// Whether the current token stands where `before` stood: nothing was read.
bool same_token(const Token& a, const Token& before) {
    return a.code == before.code && a.file == before.file && a.line == before.line && a.column == before.column;
}

// The lines up to `end`, each a constant string, packed and appended to the image.
PackedText compile_text_lines(Compilation& c) {
    std::string list;
    while (c.lex.current.code != tok::End && c.lex.current.code != tok::EndOfFile) {
        if (c.lex.current.code == tok::Hash) {
            compile_directive(c);
            continue;
        }
        const Token before = c.lex.current;
        const SourcePos at = current_pos(c);
        std::string text;
        constant_string(c, text);  // anything else is error 212, and an empty line
        if (!append_text_line(list, text)) report_string_truncated(c, at);
        if (same_token(c.lex.current, before)) next_token(c);  // a token no expression starts with
    }
    PackedText packed = pack_text_lines(list);
    emit_bytes(c, static_cast<int>(packed.bytes.size()), packed.bytes.data());
    return packed;
}

// The header at `address`, once the lines are known: a width or height left at 0 is that of
// the text.
void write_help_header(Compilation& c, int address, const MenuHeader& h, const PackedText& text) {
    const int width = h.width != 0 ? h.width : text.longest;
    const int height = h.height != 0 ? h.height : std::min(text.count, kMaxHelpHeight);
    int flags = 0;
    if (h.x == 0) flags |= kMenuXZero;
    if (h.y == 0) flags |= kMenuYZero;
    patch_byte(c, address, 0);
    patch_word(c, address + 1, flags);
    patch_byte(c, address + 3, height);
    patch_byte(c, address + 4, width);
    patch_byte(c, address + 5, 0);
    patch_word(c, address + 6, h.x);
    patch_word(c, address + 8, h.y);
}

}  // namespace

void compile_text_section(Compilation& c, int kind) {
    const int address = c.code.position;
    progress_dot(c);
    c.gen.decl_context = kContextData;
    next_token(c);
    const std::string name = c.lex.current.text;
    Symbol* s = declare_global_object(c, kTypeNone, kind);
    s->flags |= SYM_VALUED | SYM_PLACED | SYM_DEFINED;
    s->address = address;

    MenuHeader h;
    const bool help = kind == kKindHelp;
    if (help) {
        compile_menu_options(c, kOptionsHelp, h);
        for (int i = 0; i < kHelpHeaderSize; ++i) emit_byte(c, 0);
        emit_byte(c, static_cast<int>(h.title.size()));  // cut to 255 by the option
        emit_bytes(c, static_cast<int>(h.title.size()), h.title.data());
        if (names_equal(name, "KeyAssignments")) {
            c.config.key_assignments_at = c.code.position;
            s->flags |= SYM_REFERENCED;
        }
    }
    const PackedText text = compile_text_lines(c);
    if (help) write_help_header(c, address, h, text);
    expect_end_of_body(c, name);
    map_help_section(c, name, c.code.position - address, !help);
}

void compile_forward_text_section(Compilation& c, int kind) {
    next_token(c);
    declare_global_object(c, kTypeNone, kind);
}

}  // namespace kc32
