// Integer and string variables and register records: where each lives (bytes of the image
// for a global, a slot of the local frame for a local) and what it holds at the start.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "codegen/code_buffer.h"
#include "codegen/declarations.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/instructions.h"
#include "codegen/map_file.h"
#include "codegen/preprocessor.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Longest text a global string initialiser keeps whole.
constexpr std::size_t kMaxInitialiserText = 1024;
// Bytes of an integer and of a register record.
constexpr int kIntegerSize = 4;
constexpr int kRecordSize = 40;

constexpr std::array<std::string_view, 10> kRegisterMembers = {"flags", "ax", "bx", "cx", "dx",
                                                               "si",    "di", "bp", "es", "ds"};

// Variables outside a body are global: they live in the image.
bool declaring_global(const Compilation& c) { return c.gen.decl_context != kContextProcedure; }

void patch_long(Compilation& c, int at, std::int32_t value) {
    auto u = static_cast<std::uint32_t>(value);
    patch_word(c, at, static_cast<int>(u & 0xFFFF));
    patch_word(c, at + 2, static_cast<int>(u >> 16));
}

// The value a local variable gets at its declaration: an assignment at this point.
void compile_local_initialiser(Compilation& c, Symbol& s) {
    compile_assignment(c, false, s);
    // The initialisation alone is no use of the variable.
    s.flags &= ~SYM_REFERENCED;
}

// `[` constant, constant, ... `]` into the elements of a global array. Commas with nothing
// between them leave 0; elements beyond a fixed count are dropped with one warning; an open
// count grows to the elements listed.
void compile_array_initialiser(Compilation& c, Symbol& s) {
    expect_lbracket(c);
    const bool open = s.count < 0;
    int reserved = open ? 1 : s.count;
    int index = 0;
    bool warned = false;
    SourcePos at{};
    auto store = [&](std::int32_t value) {
        if (index >= reserved) {
            if (!open) {
                if (!warned) report_msg_at(c, at, Msg::TooManyElements);
                warned = true;
                return;
            }
            while (reserved <= index) {  // the array is the last thing in the image
                emit_long(c, 0);
                ++reserved;
            }
        }
        patch_long(c, s.address + index * kIntegerSize, value);
    };
    for (;;) {
        const int code = c.lex.current.code;
        at = current_pos(c);
        if (code != tok::Comma && code != tok::RBracket) store(constant_expression(c));
        if (c.lex.current.code != tok::Comma) break;
        next_token(c);
        at = current_pos(c);
        ++index;
        store(0);
    }
    expect_rbracket(c);
    if (open) s.count = index + 1;
}

// One integer declarator, from its name to the end of its initialiser.
Symbol* integer_declarator(Compilation& c) {
    const bool global = declaring_global(c);
    Symbol* s = declare_current(c, global ? kDeclareGlobal : 0);
    s->kind = kKindVariable;
    s->type = kTypeInteger;
    s->size = kIntegerSize;
    s->flags = 0;
    expect_identifier(c, "variable or constant");

    int elements = 1;
    if (c.system_mode && c.lex.current.code == tok::LBracket) {
        next_token(c);
        s->type = kTypeIntegerArray;
        if (global && c.lex.current.code == tok::RBracket) {
            s->count = -1;
        } else {
            s->count = constant_expression(c);
            if (s->count <= 0) report_msg_here(c, Msg::SyntaxError);
            elements = s->count;
        }
        expect_rbracket(c);
    }
    if (global) {
        s->address = c.code.position;
        for (int i = 0; i < elements; ++i) emit_long(c, 0);
    } else {
        // A count beyond the frame limit must not wrap when multiplied.
        const int bytes = elements > kMaxLocalSize ? kMaxLocalSize + 1 : elements * kIntegerSize;
        s->address = -reserve_local(c, bytes);
    }

    const bool open = s->count < 0;
    if (c.lex.current.code == tok::Equal || open) {
        if (!global) {
            compile_local_initialiser(c, *s);
        } else {
            expect_equal(c);
            if (s->type == kTypeIntegerArray)
                compile_array_initialiser(c, *s);
            else
                patch_long(c, s->address, constant_expression(c));
        }
        s->flags |= kInitialisedFlags;
    } else if (global) {
        s->flags |= kInitialisedFlags;  // the image holds 0
    }
    if (c.decl.external_block) s->flags |= SYM_REFERENCED;
    return s;
}

// One string declarator, from its name to the end of its initialiser.
Symbol* string_declarator(Compilation& c) {
    const bool global = declaring_global(c);
    Symbol* s = declare_current(c, global ? kDeclareGlobal : 0);
    s->kind = kKindVariable;
    s->type = kTypeString;
    s->flags = 0;
    expect_identifier(c, "variable");
    expect_lbracket(c);

    if (!global) {
        if (c.lex.current.code == tok::RBracket) report_msg_here(c, Msg::LengthRequiredForLocalStrings);
        s->size = constant_string_length(c);
        s->address = -reserve_local(c, s->size + 2);
        expect_rbracket(c);
        if (c.lex.current.code == tok::Equal) {
            compile_local_initialiser(c, *s);
        } else {
            emit_opcode(c, INITSTR);
            emit_word(c, s->address);
        }
        return s;
    }

    bool have_length = false;
    int length = 0;
    if (c.lex.current.code != tok::RBracket) {
        length = constant_string_length(c);
        have_length = true;
    }
    expect_rbracket(c);
    s->flags = kInitialisedFlags | (c.decl.external_block ? SYM_REFERENCED : 0);
    s->address = c.code.position;

    std::string text;
    if (c.lex.current.code == tok::Equal) {
        next_token(c);
        SourcePos at = current_pos(c);
        constant_string(c, text);
        if (!have_length) length = static_cast<int>(text.size());
        if (text.size() > static_cast<std::size_t>(length) || text.size() > kMaxInitialiserText)
            report_msg_at(c, at, Msg::StringTruncated);
        if (text.size() > static_cast<std::size_t>(length)) text.resize(static_cast<std::size_t>(length));
    } else if (!have_length) {
        report_msg_here(c, Msg::ConstantExpressionExpected);
    }
    s->size = length;
    emit_word(c, static_cast<int>(text.size()));
    emit_bytes(c, static_cast<int>(text.size()), text.data());
    for (int i = static_cast<int>(text.size()); i < length; ++i) emit_byte(c, 0);
    return s;
}

// The image bytes a top-level declaration took from `start` on count as the map's global data.
// Variables of a binary block belong to the block, which the map lists as a whole.
void count_global_data(Compilation& c, int start) {
    if (c.gen.decl_context == kContextTopLevel && !c.decl.external_block)
        map_add(c, kMapVariable, c.code.position - start);
}

}  // namespace

Symbol* compile_integer_declaration(Compilation& c, bool top) {
    next_token(c);
    if (top && c.lex.current.code == tok::Proc) return compile_procedure(c, kTypeInteger);
    const int start = c.code.position;
    for (;;) {
        Symbol* s = integer_declarator(c);
        if (c.lex.current.code != tok::Comma) {
            count_global_data(c, start);
            return s;
        }
        next_token(c);
    }
}

Symbol* compile_string_declaration(Compilation& c, bool top) {
    next_token(c);
    if (top && c.lex.current.code == tok::Proc) return compile_procedure(c, kTypeString);
    const int start = c.code.position;
    for (;;) {
        Symbol* s = string_declarator(c);
        if (c.lex.current.code != tok::Comma) {
            count_global_data(c, start);
            return s;
        }
        next_token(c);
    }
}

Symbol* compile_register_declaration(Compilation& c) {
    const int start = c.code.position;
    next_token(c);
    const bool global = declaring_global(c);
    const SourcePos pos = current_pos(c);
    Symbol* r = declare_current(c, global ? kDeclareGlobal : 0);
    r->kind = kKindVariable;
    r->type = kTypeRecord;
    r->flags = 0;
    r->size = kRecordSize;
    r->members = std::make_unique<SymbolTable>();
    r->address = global ? c.code.position : -(c.decl.local_size + kRecordSize);
    for (std::size_t i = 0; i < kRegisterMembers.size(); ++i) {
        bool existed = false;
        Symbol* m = declare_symbol(c, existed, pos, global ? kDeclareGlobal : 0, *r->members, kRegisterMembers[i]);
        m->kind = kKindVariable;
        m->type = kTypeInteger;
        m->size = kIntegerSize;
        m->flags = SYM_REFERENCED | kInitialisedFlags;
        m->parent = r;
        if (global) {
            m->address = c.code.position;
            emit_long(c, 0);
        } else {
            reserve_local(c, kIntegerSize);
            m->address = r->address + kIntegerSize * static_cast<int>(i);
        }
    }
    next_token(c);
    count_global_data(c, start);
    return r;
}

void compile_local_declarations(Compilation& c) {
    for (;;) {
        // The codes starts_local_declaration names.
        switch (c.lex.current.code) {
            case tok::Integer:
                compile_integer_declaration(c, false);
                break;
            case tok::String:
                compile_string_declaration(c, false);
                break;
            case tok::Constant:
                compile_constant_declaration(c, false);
                break;
            case tok::Register:
                compile_register_declaration(c);
                break;
            case tok::Hash:
                compile_directive(c);
                break;
            default:
                return;
        }
    }
}

}  // namespace kc32
