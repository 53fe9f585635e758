// A procedure body to compile small sources in: the code bytes and descriptors they give.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/code_buffer.h"
#include "codegen/codegen_state.h"
#include "codegen/expressions.h"
#include "codegen/fixups.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/run.h"
#include "frontend/keywords.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "image_bytes.h"
#include "symbols/symbols.h"
#include "temp_dir.h"

namespace kc32::testing_support {



// A procedure body with 40 bytes of locals: x (integer, frame -4) and s (string[20], frame
// -30), both initialised. Temporaries therefore start below -40.
struct ExprFixture : ::testing::Test {
    TempDir dir;
    std::string captured;
    Io io;
    Compilation c{io};

    ExprFixture() {
        io.capture = &captured;
        c.options.quiet = true;
        init_keywords(c);
        allocate_code_buffer(c);
        c.gen.decl_context = kContextProcedure;
        c.decl.local_size = 40;
        begin_body_temps(c);
        local("x", kTypeInteger, -4);
        local("s", kTypeString, -30)->size = 20;
    }

    Symbol* declare(SymbolTable& table, std::string_view name, int kind, int type, int address) {
        bool existed = false;
        Symbol* s = declare_symbol(c, existed, SourcePos{}, &table == &c.symbols.global ? kDeclareGlobal : 0, table, name);
        s->kind = kind;
        s->type = type;
        s->address = address;
        s->flags = SYM_VALUED | SYM_PLACED | SYM_DEFINED;
        return s;
    }
    Symbol* local(std::string_view name, int type, int address) {
        return declare(c.symbols.local, name, kKindVariable, type, address);
    }
    Symbol* global(std::string_view name, int kind, int type, int address) {
        Symbol* s = declare(c.symbols.global, name, kind, type, address);
        s->global = 1;
        return s;
    }

    void read(std::string_view source) {
        open_source(c, dir.write("t.s", source));
        next_token(c);
    }

    // Compiles `source` as one expression and returns its code.
    Bytes compile(std::string_view source, ExprDesc& d) {
        read(source);
        compile_expression(c, d);
        return code();
    }
    Bytes compile(std::string_view source) {
        ExprDesc d;
        return compile(source, d);
    }
    // The code after the body's jumps have been resolved.
    Bytes resolved() {
        resolve_body_fixups(c);
        return code();
    }
    Bytes code() {
        return testing_support::image_bytes(c.code);
    }
    std::string output() {
        flush_console(c);
        return captured;
    }
};

}  // namespace kc32::testing_support
