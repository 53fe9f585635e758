/*
 * Compiles a command map in one pass: hook code and entry bodies go into the image as they are
 * read, while their positions and action codes are gathered in a header array and an entry list.
 * Once the last entry is done, the table is written from these two, and only then does the map's
 * symbol get its address. Header lines must therefore come before the first "[", and references
 * made earlier wait as fixups on the symbol.
 */
#include "ui/command_maps.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "codegen/code_buffer.h"
#include "codegen/codegen_state.h"
#include "codegen/declarations.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "codegen/statements.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/builtins.h"
#include "symbols/symbols.h"
#include "ui/actions.h"
#include "ui/ui_hooks.h"

namespace kc32 {

namespace {

// The header lines, in the order of their words in the table.
constexpr std::array<std::string_view, 7> kHeaderWords = {"default", "prologue", "epilogue", "startup",
                                                          "cleanup", "flags",    "keydef"};
// Each value is both the word's index in kHeaderWords and its slot in the header array.
enum HeaderWord : int { kHookCleanup = 4, kHeaderFlags = 5, kHeaderKeyDef = 6 };

constexpr int kOpcodeLimit = 256;  // an entry names a command with a one-byte opcode

struct CmdMapEntry {
    int opcode = 0;
    std::uint32_t action = 0;
};

// One header line: word, "=", and its value.
void compile_header_line(Compilation& c, std::array<int, 7>& header) {
    // An unknown word is reported and yields 0, so the line is then read as a "default" hook.
    const int word = expect_word_from(c, kHeaderWords);
    expect_token(c, tok::Equal);
    if (word == kHeaderFlags) {
        header[kHeaderFlags] = constant_expression(c);
    } else if (word == kHeaderKeyDef) {
        Symbol* s = c.lex.current.code == tok::Identifier ? lookup_symbol(c, c.lex.current.text) : nullptr;
        if (s == nullptr || s->kind != kKindKeyDef) {
            report_msg_here(c, Msg::TypeExpected, {"KeyDef"});
            // The offending token stays current; the loop still moves on, because expect_word_from
            // consumes a token even when it matches nothing.
            return;
        }
        s->flags |= SYM_REFERENCED;
        next_token(c);
        // The slot holds the position of the reference word emitted next, not the key definition's
        // own address.
        header[kHeaderKeyDef] = c.code.position;
        emit_reference_word(c, *s, (s->flags & SYM_PLACED) != 0);
    } else {
        header[static_cast<std::size_t>(word)] = c.code.position;
        compile_command(c);
        emit_opcode(c, RET);
    }
}

// One entry: "[" Command "]" and the code that replaces the command.
CmdMapEntry compile_entry(Compilation& c) {
    CmdMapEntry e;
    next_token(c);  // "["
    const BuiltinCommand* b = c.lex.current.code == tok::Identifier ? find_builtin_current(c) : nullptr;
    if (b == nullptr || b->opcode < 0 || b->opcode >= kOpcodeLimit) {
        report_msg_here(c, Msg::UnknownCommand, {c.lex.current.text});
        // The entry is still added to the list, with opcode 0 and action 0.
        return e;
    }
    e.opcode = b->opcode;
    next_token(c);
    expect_token(c, tok::RBracket);
    begin_procedure(c, 0);
    compile_statements(c);
    end_procedure(c, kTypeInteger, std::string());
    // This may take the body out of the image again, in which case the next entry starts at the
    // same position.
    e.action = classify_action(c, c.decl.entry, c.decl.code_length).code;
    return e;
}

// The table at the command map's address.
void write_cmdmap_table(Compilation& c, const std::array<int, 7>& header, const std::vector<CmdMapEntry>& entries) {
    // With three entries the table takes 16 + 3 + 6 = 25 bytes: the opcodes start at offset 16,
    // the actions at 19.
    emit_word(c, static_cast<int>(entries.size()));
    for (int word : header) emit_word(c, word);
    for (const CmdMapEntry& e : entries) emit_byte(c, e.opcode);
    for (const CmdMapEntry& e : entries) emit_word(c, static_cast<int>(e.action));
}

}  // namespace

void compile_cmdmap(Compilation& c) {
    const int start = c.code.position;
    c.decl.frame_size = 0;  // the map shows the frame of the last entry's body, none without entries
    std::array<int, 7> header;
    // A hook or key definition that is not given keeps -1; flags default to 0 instead.
    header.fill(-1);
    header[kHeaderFlags] = 0;
    progress_dot(c);
    const int context = c.gen.decl_context;
    c.gen.decl_context = kContextCmdMap;
    next_token(c);
    // Copied now because declaring the map advances past the name, which the end of the body needs
    // again.
    const std::string name = c.lex.current.text;
    Symbol* s = declare_global_object(c, kTypeNone, kKindCmdMap);

    while (c.lex.current.code != tok::LBracket && c.lex.current.code != tok::End &&
           c.lex.current.code != tok::EndOfFile)
        compile_header_line(c, header);
    std::vector<CmdMapEntry> entries;
    while (c.lex.current.code == tok::LBracket) entries.push_back(compile_entry(c));

    const int address = c.code.position;
    write_cmdmap_table(c, header, entries);
    if (s != nullptr && s->kind == kKindCmdMap) {
        // References made before the table existed (the map naming itself in a hook) land on it.
        if (s->address < -3) place_fixups(c.global_fixups, s->address, address);
        // Overwritten only after place_fixups has used the old value as the pending key.
        s->address = address;
        s->flags |= SYM_VALUED | SYM_PLACED | SYM_DEFINED;
    }
    expect_end_of_body(c, name);
    if (s != nullptr) map_command_map(c, *s, c.decl.frame_size, c.code.position - start);
    c.gen.decl_context = context;
}

}  // namespace kc32
