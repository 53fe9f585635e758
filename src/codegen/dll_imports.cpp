// DLL import blocks: `dll "name"` followed by procedure headings until `end`. The block
// lays out in the image as a head (flags and the position of the DLL name), one 5-byte
// entry per import (convention and the position of its entry-point name), then the names.
#include <string>
#include <vector>

#include "codegen/code_buffer.h"
#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "compilation.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

constexpr int kBlockFlags = 0x80;
constexpr int kBlockFlagsSystemDll = 0xC0;  // the name was written in angle brackets
constexpr int kConventionPascal = 0x00;
constexpr int kConventionC = 0x20;
constexpr std::size_t kMaxEntryName = 254;

struct Import {
    Symbol* symbol;
    std::string entry_name;
    int entry;  // image position of its 5-byte entry
};

void patch_long(Compilation& c, int at, int value) {
    auto u = static_cast<std::uint32_t>(value);
    patch_word(c, at, static_cast<int>(u & 0xFFFF));
    patch_word(c, at + 2, static_cast<int>(u >> 16));
}

void emit_name(Compilation& c, const std::string& name) {
    emit_bytes(c, static_cast<int>(name.size()), name.data());
    emit_byte(c, 0);
}

}  // namespace

void compile_dll_block(Compilation& c) {
    next_token(c);
    std::string dll_name;
    constant_string(c, dll_name);
    const bool was_external = c.decl.external_block;
    c.decl.external_block = true;

    int flags = kBlockFlags;
    if (!dll_name.empty() && dll_name.front() == '<') {
        dll_name.erase(0, 1);
        if (!dll_name.empty() && dll_name.back() == '>') dll_name.pop_back();
        flags = kBlockFlagsSystemDll;
    }
    const int head = c.code.position;
    emit_byte(c, flags);
    emit_long(c, 0);

    std::vector<Import> imports;
    do {
        const int heading_start = c.code.position;
        Symbol* p = compile_procedure_heading(c);
        set_position(c, heading_start);  // an import's heading leaves no code
        Import imp{p, p->name, 0};
        if (c.lex.current.code == tok::Colon) {
            next_token(c);
            constant_string(c, imp.entry_name);
            if (imp.entry_name.size() > kMaxEntryName) imp.entry_name.resize(kMaxEntryName);
        }
        p->flags |= kExternalProcFlags;
        p->address = c.code.position;
        imp.entry = c.code.position;
        emit_byte(c, kConventionPascal);
        emit_long(c, 0);
        imports.push_back(std::move(imp));
    } while (c.lex.current.code != tok::End);
    expect_keyword(c, tok::End);

    patch_long(c, head + 1, c.code.position);
    emit_name(c, dll_name);
    for (const Import& imp : imports) {
        patch_long(c, imp.entry + 1, c.code.position);
        if (imp.symbol->flags & SYM_CCALL) patch_byte(c, imp.entry, kConventionC);
        emit_name(c, imp.entry_name);
    }
    c.decl.external_block = was_external;
}

}  // namespace kc32
