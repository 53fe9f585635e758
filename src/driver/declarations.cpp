/*
 * Drives the compilation of a source at top level: the current token selects a compiler, which
 * works through its declaration, and the loop then looks at the token it left behind. All of them
 * share the lexer state in the Compilation, so each has to finish with the first token after its
 * own declaration as the current one. compile_dollar_line shows the pattern by reading one token
 * ahead before it returns.
 */
#include "driver/declarations.h"

#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "codegen/map_file.h"
#include "codegen/preprocessor.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"
#include "ui/command_maps.h"
#include "ui/config_section.h"
#include "ui/help_sections.h"
#include "ui/key_definitions.h"
#include "ui/menus.h"
#include "ui/text_packing.h"

namespace kc32 {

namespace {

// The first dollar line is kept in a buffer of this many bytes; a longer one is cut.
constexpr std::size_t kDollarTextLimit = 256;

// Slot 1 holds the main source; a higher top slot is an included file still being read.
bool include_active(const Compilation& c) { return c.files.top > 1; }

}  // namespace

void compile_dollar_line(Compilation& c) {
    // Taken before the rest of the line is read, so that a truncation is reported where the line
    // began.
    const SourcePos at = current_pos(c);
    read_rest_of_line(c);
    const Token& t = c.lex.current;
    // This view looks into the current token's text, so both branches must copy from it before
    // next_token replaces that token.
    std::string_view text(t.text.data(), static_cast<std::size_t>(t.length));
    DriverState& d = c.driver;
    // The first line goes to its own buffer and is cut there without a report; later lines go to
    // the packed list, where one that does not fit is reported.
    if (!d.have_dollar_text) {
        d.have_dollar_text = true;
        d.dollar_text.assign(text.substr(0, kDollarTextLimit));
    } else if (!append_text_line(d.dollar_list, text)) {
        // The packed table holds lines of up to 255 bytes.
        report_string_truncated(c, at);
    }
    next_token(c);
}

void compile_declarations(Compilation& c) {
    // The flag is raised before the first token is read, so a diagnostic from that read starts on
    // a line of its own.
    c.console.line_break_pending = true;
    // The loop expects a token to be current already, so the first one is read here.
    next_token(c);
    map_heading(c);
    print_after_pending(c, "Compiling...");
    // Printing "Compiling..." settled the earlier break; this owes a new one, so the next message
    // does not run on behind it.
    c.console.line_break_pending = true;
    // The body runs before the end is tested, so a source without any token reaches the default
    // branch and is reported. The end-of-file token stops the loop only when no included file is
    // open.
    do {
        // Set anew each round, so a declaration does not inherit the context the one before it
        // worked in.
        c.gen.decl_context = kContextTopLevel;
        switch (c.lex.current.code) {
            case tok::Dll:
                compile_dll_block(c);
                break;
            case tok::Menu:
            case tok::MenuBar:
                compile_menu(c);
                break;
            case tok::Proc:
                compile_procedure(c, kTypeNone);
                break;
            case tok::Binary:
                compile_binary_block(c);
                break;
            case tok::Public:
                compile_public(c);
                break;
            case tok::Protected:
                compile_protected(c);
                break;
            case tok::String:
                compile_string_declaration(c, true);
                break;
            case tok::Integer:
                compile_integer_declaration(c, true);
                break;
            case tok::Constant:
                compile_constant_declaration(c, false);
                break;
            case tok::Register:
                compile_register_declaration(c);
                break;
            case tok::Forward:
                compile_forward(c);
                break;
            case tok::Dollar:
                compile_dollar_line(c);
                break;
            case tok::Hash:
                compile_directive(c);
                break;
            case tok::Key:
                compile_key_assignment(c);
                break;
            case tok::KeyDef:
                compile_keydef(c);
                break;
            case tok::CmdMap:
                compile_cmdmap(c);
                break;
            case tok::Config:
                compile_config_section(c);
                break;
            case tok::HelpDef:
                compile_text_section(c, kKindHelp);
                break;
            case tok::DataDef:
                compile_text_section(c, kKindData);
                break;
            default:
                // Declarations whose compilers are not part of this build yet, and anything
                // else that cannot start a declaration.
                report_unexpected_token(c);
                break;
        }
    } while (include_active(c) || c.lex.current.code != tok::EndOfFile);
    // Comes after the loop because a conditional may be closed as late as the last line of the
    // main source. A fatal report skips this check, since it unwinds past it.
    check_conditionals_closed(c);
}

}  // namespace kc32
