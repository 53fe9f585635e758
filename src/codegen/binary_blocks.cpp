// Binary blocks: machine code placed in the image, from a file or as listed bytes, with
// the procedures that enter it. This version rejects them, but still reads a block to the
// end so that the rest of the source is checked.
#include <string>

#include "codegen/code_buffer.h"
#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "codegen/map_file.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/files.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

constexpr int kBlockAlignment = 16;
constexpr int kPaddingByte = 0x90;

// A procedure of the block enters it at the offset after ":", or where its heading stood;
// the heading itself leaves no code (it began at `heading_start`).
void finish_block_procedure(Compilation& c, Symbol& p, int heading_start, int block_start, bool offset_required) {
    set_position(c, heading_start);
    p.flags |= kExternalProcFlags;
    p.blob = block_start;
    if (offset_required) {
        expect_token(c, tok::Colon);
    } else if (c.lex.current.code != tok::Colon) {
        p.address = c.code.position;
        return;
    } else {
        next_token(c);
    }
    p.address = block_start + (constant_expression(c) & 0xFFFF);
}

void block_procedure(Compilation& c, int block_start, bool offset_required) {
    const int heading_start = c.code.position;
    Symbol* p = compile_procedure_heading(c);
    finish_block_procedure(c, *p, heading_start, block_start, offset_required);
}

// `integer` or `string` inside the block: variables, or the heading of a procedure.
void block_declaration(Compilation& c, int block_start) {
    const int start = c.code.position;
    Symbol* s = c.lex.current.code == tok::Integer ? compile_integer_declaration(c, true)
                                                   : compile_string_declaration(c, true);
    if (s->kind == kKindProcedure) finish_block_procedure(c, *s, start, block_start, false);
}

// The bytes of `path`, as many as the image still holds. The file takes the slot above the
// include stack only while it is read.
void read_block_file(Compilation& c, const std::string& path) {
    const int top = c.files.top;
    const int slot = open_file(c, kOpenRead, path);
    if (slot < 0) return;
    const int room = c.code.capacity - c.code.position;
    if (room > 0) {
        std::string bytes(static_cast<std::size_t>(room), '\0');
        long got = read_file(c, bytes.size(), bytes.data(), slot);
        if (got > 0) emit_bytes(c, static_cast<int>(got), bytes.data());
    }
    close_file(c, slot);
    c.files.top = top;
}

}  // namespace

void compile_binary_block(Compilation& c) {
    report_msg_here(c, Msg::NotSupportedInWin32, {"Binary", ""});
    next_token(c);
    const bool was_external = c.decl.external_block;
    c.decl.external_block = true;
    while (c.code.position % kBlockAlignment != 0) emit_byte(c, kPaddingByte);
    const int block_start = c.code.position;

    std::string path;
    const bool from_file = parse_file_operand(c, false, path);
    if (from_file) {
        next_token(c);
        read_block_file(c, path);
        while (c.lex.current.code != tok::End) block_procedure(c, block_start, true);
    } else {
        while (c.lex.current.code != tok::End) {
            switch (c.lex.current.code) {
                case tok::Number:
                    emit_byte(c, c.lex.current.value);
                    next_token(c);
                    break;
                case tok::Proc:
                    block_procedure(c, block_start, false);
                    break;
                case tok::Integer:
                case tok::String:
                    block_declaration(c, block_start);
                    break;
                default:
                    report_unexpected_token(c);
                    break;
            }
        }
    }
    // The map lists the block under the name of the file it was read from, if any.
    map_entry(c, 0, c.code.position - block_start, from_file ? std::string_view(path) : std::string_view(),
              kMapBinary);
    expect_keyword(c, tok::End);
    c.decl.external_block = was_external;
}

}  // namespace kc32
