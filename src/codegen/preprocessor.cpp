#include "codegen/preprocessor.h"

#include <array>
#include <string>

#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "compilation.h"
#include "frontend/folded_word.h"
#include "frontend/keywords.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

SourcePos token_pos(const Token& t) { return SourcePos{t.column, t.line, t.file}; }

// The text of the token after a directive. The end-of-file token keeps the text of the token
// before it, which is no part of the directive: it counts as empty.
std::string operand_text(const Compilation& c) {
    return c.lex.current.code == tok::EndOfFile ? std::string() : c.lex.current.text;
}

// The condition of "#ifdef" and "#ifndef": whether the name (or record.member) is a
// Symbol. The name or member stays current.
bool name_is_declared(Compilation& c) { return lookup_qualified(c, true) != nullptr; }

// The condition of "#ifexist" and "#ifnexist": whether the file operand names a plain
// file. The last token of the operand stays current.
bool operand_file_exists(Compilation& c) {
    std::string name;
    parse_file_operand(c, true, name);
    return file_exists(name);
}

// A conditional whose condition has been decided: its active part is compiled, or the
// inactive part is skipped up to a matching "#else" or "#endif". With `passed` the tokens
// of the condition have been read already and the current token is the first after them.
void enter_conditional(Compilation& c, bool holds, SourcePos hash, bool passed) {
    if (holds) {
        if (!passed) next_token(c);
        ++c.prep.if_depth;
    } else {
        skip_inactive(c, true, hash, passed);
    }
}

// "#if": `defined` is a reserved word only while the expression is read.
bool if_condition(Compilation& c) {
    add_defined(c);
    next_token(c);
    c.lex.reporting = false;
    std::int32_t value = constant_expression(c);
    remove_defined(c);
    return value != 0;
}

// The including file resumes after the operand once the included one has ended.
void compile_include(Compilation& c) {
    next_operand_token(c);
    const Token& t = c.lex.current;
    const SourcePos at = token_pos(t);
    if (t.code == tok::StringLit) {
        // A plain string names the file as it stands: its text serves as the name, unchanged
        // until the next token is read.
        open_source(c, std::string_view(t.text).substr(0, static_cast<std::size_t>(t.length)), at);
    } else {
        std::string name;
        parse_file_operand(c, true, name);
        open_source(c, name, at);
    }
    next_token(c);
}

// "#warning Name value": turns a note or warning on or off.
void compile_warning_switch(Compilation& c) {
    next_token(c);
    const std::string name = operand_text(c);
    const int index = find_warning_switch(c, name);
    next_token(c);
    // After an unknown name the value is still read, so that compilation goes on after it.
    const std::int32_t value = constant_expression(c);
    if (index >= 0) set_warning_switch(c, index, value);
}

// "#error", "#warn", "#message": the text of the single token after the directive.
void report_directive_text(Compilation& c, Msg id) {
    next_token(c);
    const std::string text = operand_text(c);  // the report may not refer into the token
    report_msg_here(c, id, {text});
    next_token(c);
}

// The directive names folded, compared with a folded name of the same length.
constexpr std::array<FoldedWord, kDirectiveTable.size()> make_directive_keys() {
    std::array<FoldedWord, kDirectiveTable.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = fold_word(kDirectiveTable[i]);
    return keys;
}
constexpr std::array<FoldedWord, kDirectiveTable.size()> kDirectiveKeys = make_directive_keys();

constexpr bool directive_names_are_foldable() {
    for (std::string_view d : kDirectiveTable)
        if (!foldable_table_word(d)) return false;
    return true;
}
static_assert(directive_names_are_foldable(), "directive names are compared folded");

}  // namespace

int find_directive(std::string_view name) {
    // Every directive is read here once: its folded form is compared, not its bytes.
    if (name.empty() || name.size() > kMaxFoldedLength) return -1;
    const FoldedWord folded = fold_word(name);
    for (std::size_t i = 0; i < kDirectiveKeys.size(); ++i)
        if (kDirectiveKeys[i] == folded && kDirectiveTable[i].size() == name.size()) return static_cast<int>(i);
    return -1;
}

namespace {

// Every directive but an include recognised as its name was taken; the "#" is current.
[[gnu::noinline]] void compile_named_directive(Compilation& c) {
    const SourcePos hash = token_pos(c.lex.current);
    const bool reporting = c.lex.reporting;
    scan_word(c, kIdentifierLimit);
    const int directive = find_directive(c.lex.current.text);
    switch (directive) {
        case kDirInclude:
            compile_include(c);
            break;
        case kDirDefine:
            next_token(c);
            compile_constant_declaration(c, true);
            break;
        case kDirIfdef:
        case kDirIfndef: {
            c.lex.reporting = false;  // a name between underscores is looked up as written
            next_token(c);
            const bool declared = name_is_declared(c);
            enter_conditional(c, declared == (directive == kDirIfdef), hash, false);
            break;
        }
        case kDirIfexist:
        case kDirIfnexist: {
            c.lex.reporting = false;
            next_token(c);
            const bool exists = operand_file_exists(c);
            enter_conditional(c, exists == (directive == kDirIfexist), hash, false);
            break;
        }
        case kDirIf: {
            const bool holds = if_condition(c);
            enter_conditional(c, holds, hash, true);
            break;
        }
        case kDirElse:
            // The condition before held: its alternative is skipped, and the conditional ends.
            skip_inactive(c, false, hash);
            if (c.prep.if_depth == 0) {
                report_msg_at(c, hash, Msg::NoIfDirective);
            } else {
                --c.prep.if_depth;
            }
            break;
        case kDirEndif:
            if (c.prep.if_depth == 0) {
                report_msg_at(c, hash, Msg::UnmatchedIf);
            } else {
                --c.prep.if_depth;
                next_token(c);
            }
            break;
        case kDirError:
            report_directive_text(c, Msg::ErrorDirective);
            break;
        case kDirWarning:
            compile_warning_switch(c);
            break;
        case kDirWarn:
            report_directive_text(c, Msg::WarnDirective);
            break;
        case kDirMessage:
            report_directive_text(c, Msg::MessageDirective);
            break;
        default: {
            const std::string name = c.lex.current.text;
            report_msg_at(c, hash, Msg::UnknownDirectiveNote, {name});
            break;  // the name stays current for the caller
        }
    }
    c.lex.reporting = reporting;
}

}  // namespace

void compile_directive(Compilation& c) {
    // The name follows "#" directly: it is read from the character stream, not as a token.
    // The commonest one, "include" as usually written, is recognised as it is taken; an
    // include leaves the reporting switch as it found it. When the word is not taken, the
    // "#" is still current.
    if (take_include_word(c))
        compile_include(c);
    else
        compile_named_directive(c);
}

void skip_inactive(Compilation& c, bool stop_at_else, SourcePos start, bool from_current) {
    const bool skipping = c.lex.skipping;
    c.lex.skipping = true;
    int level = 1;
    ++c.prep.if_depth;
    bool advance = !from_current;
    for (;;) {
        if (advance) next_token(c);
        advance = true;
        const Token& t = c.lex.current;
        if (t.code == tok::EndOfFile) {
            report_eof_in(c, token_pos(t), "'#if'", start.line, start.column);
            break;  // only when the report returned
        }
        if (t.code != tok::Hash) continue;
        // Spaces may stand between "#" and the name here: it is an ordinary token.
        next_token(c);
        if (t.code == tok::EndOfFile) {
            report_eof_in(c, token_pos(t), "'#if'", start.line, start.column);
            break;
        }
        switch (find_directive(t.text)) {
            case kDirIfdef:
            case kDirIfndef:
            case kDirIfexist:
            case kDirIfnexist:
            case kDirIf:
                ++level;
                break;
            case kDirElse:
                if (stop_at_else && level == 1) {
                    next_token(c);
                    c.lex.skipping = skipping;
                    return;  // the "#else" part is compiled, within the conditional
                }
                break;
            case kDirEndif:
                if (--level == 0) {
                    --c.prep.if_depth;
                    next_token(c);
                    c.lex.skipping = skipping;
                    return;
                }
                break;
            case kDirInclude:
            case kDirDefine:
            case kDirError:
            case kDirWarning:
            case kDirWarn:
            case kDirMessage:
                break;
            default: {
                const std::string name = t.text;
                report_msg_here(c, Msg::UnknownDirective, {name});
                break;
            }
        }
    }
    c.lex.skipping = skipping;
}

void check_conditionals_closed(Compilation& c) {
    if (c.prep.if_depth != 0) report_msg_here(c, Msg::UnmatchedIf);
}

}  // namespace kc32
