#include "codegen/set_constants.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "codegen/code_buffer.h"
#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "frontend/keywords.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "image_bytes.h"
#include "symbols/symbols.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

struct CharCase {
    std::string text;
    int code;            // the result of next_set_char
    std::size_t cursor;  // where the cursor stands afterwards
};

TEST(SetConstants, NextSetCharResolvesEveryEscape) {
    const std::vector<CharCase> cases = {
        {"q", 'q', 1},
        {"\xE9", 0xE9, 1},         // a byte above 127 is its unsigned code
        {"\\a", 7, 2},
        {"\\b", 8, 2},
        {"\\t", 9, 2},
        {"\\n", 10, 2},
        {"\\v", 11, 2},
        {"\\f", 12, 2},
        {"\\r", 13, 2},
        {"\\T", 9, 2},             // escape letters in either case
        {"\\R", 13, 2},
        {"\\d065Z", 65, 5},
        {"\\D066", 66, 5},
        {"\\x41Z", 0x41, 4},
        {"\\xfF", 255, 4},
        {"\\o101", 65, 5},
        {"\\o777", 511, 5},        // in range for the escape; the caller rejects it
        {"\\d999", 999, 5},
        {"\\\\", '\\', 2},
        {"\\-", '-', 2},
        {"\\~", '~', 2},
        {"\\q", 'q', 2},           // not an escape letter: the letter itself
        {"\\", -1, 1},             // a backslash at the end
        {"\\d65", -1, 4},          // too few digits before the end
        {"\\x4", -1, 3},
        {"\\xg1", -1, 2},          // no digit at all
        {"\\o18", -1, 3},          // 8 is no octal digit
    };
    for (const CharCase& k : cases) {
        std::size_t cursor = 0;
        EXPECT_EQ(next_set_char(k.text, cursor), k.code) << k.text;
        EXPECT_EQ(cursor, k.cursor) << k.text;
    }
}

// A set with the given bits.
SetBytes bits(std::initializer_list<int> codes) {
    SetBytes s{};
    for (int c : codes) s[static_cast<std::size_t>(c / 8)] |= static_cast<std::uint8_t>(1u << (c % 8));
    return s;
}

SetBytes range(int first, int last) {
    SetBytes s{};
    for (int c = first; c <= last; ++c) s[static_cast<std::size_t>(c / 8)] |= static_cast<std::uint8_t>(1u << (c % 8));
    return s;
}

SetBytes inverted(SetBytes s) {
    for (auto& b : s) b = static_cast<std::uint8_t>(~b);
    return s;
}

struct SetCase {
    std::string text;
    bool valid;
    SetBytes set;  // after the call, also when it failed
};

TEST(SetConstants, ChrSetBytes) {
    const std::vector<SetCase> cases = {
        {"", true, SetBytes{}},
        {"a-z", true, range('a', 'z')},
        {"~a-z", true, inverted(range('a', 'z'))},
        {"~", true, inverted(SetBytes{})},
        {"-a", true, bits({'-', 'a'})},
        {"a-", true, bits({'-', 'a'})},
        {"a\\-z", true, bits({'a', '-', 'z'})},   // an escaped dash is no range
        {"\\d065\\x42\\o103", true, bits({'A', 'B', 'C'})},
        {"\\x00-\\xff", true, inverted(SetBytes{})},
        {"\\x41-\\x43xa", true, bits({'A', 'B', 'C', 'x', 'a'})},
        {"\\T", true, bits({9})},
        {"\\\\", true, bits({'\\'})},
        {"xa\\d65", false, bits({'x', 'a'})},     // the bits before the error remain
        {"z-a", false, SetBytes{}},
        {"a\\d300", false, bits({'a'})},
        {"a-\\d300", false, SetBytes{}},
        {"ab\\", false, bits({'a', 'b'})},
    };
    for (const SetCase& k : cases) {
        SetBytes s{};
        EXPECT_EQ(build_chr_set(k.text, s), k.valid) << k.text;
        EXPECT_EQ(s, k.set) << k.text;
    }
    // An inverted set clears bits up to the error.
    SetBytes s{};
    EXPECT_FALSE(build_chr_set("~ab\\x4", s));
    EXPECT_EQ(s, inverted(bits({'a', 'b'})));
}

TEST(SetConstants, TabSetBytes) {
    const std::vector<SetCase> cases = {
        {"", true, SetBytes{}},
        {"1 9 17", true, bits({1, 9, 17})},
        {"  3   255 ", true, bits({3, 255})},
        {"1\t9", true, bits({1, 9})},       // a tab before a number is a leading blank
        {"0", false, SetBytes{}},
        {"1,9", false, bits({1})},
        {"4 256", false, bits({4})},
        {"-5", false, SetBytes{}},
        {"x", false, SetBytes{}},
        {"0x10", false, SetBytes{}},        // the radix is fixed at 10
    };
    for (const SetCase& k : cases) {
        SetBytes s{};
        EXPECT_EQ(build_tab_set(k.text, s), k.valid) << k.text;
        EXPECT_EQ(s, k.set) << k.text;
    }
}

}  // namespace
}  // namespace kc32

// The operands compiled in-process from a small source.
namespace kc32 {
namespace {

using testing_support::Bytes;

struct SetSession {
    testing_support::TempDir dir;
    std::string out;
    Io io;
    Compilation c{io};

    explicit SetSession(const std::string& source) {
        io.capture = &out;
        c.options.quiet = true;
        init_predefined(c);
        init_keywords(c);
        allocate_code_buffer(c);
        const std::string path = dir.at("sets.s");
        std::ofstream(path, std::ios::binary) << source;
        c.options.source_name = path;
        open_source(c, path);
        next_token(c);
    }
    Bytes bytes() const {
        return testing_support::image_bytes(c.code);
    }
    std::string text() {
        flush_console(c);
        return out;
    }
};

Bytes literal_of(bool in_code, const SetBytes& set) {
    Bytes b;
    if (in_code) b.push_back(LDLITSTR);
    b.push_back(32);
    b.push_back(0);
    b.insert(b.end(), set.begin(), set.end());
    return b;
}

TEST(SetOperands, ConstantTextBecomesTheLiteralOfItsSet) {
    for (int context : {kContextTopLevel, kContextProcedure}) {
        SetSession s("chrset(\"a-c\" + \"x\");");
        s.c.gen.decl_context = context;
        ExprDesc d;
        compile_set_constant(s.c, kSetChr, d);
        SetBytes set{};
        set['a' / 8] = 0x0E;
        set['x' / 8] = 0x01;
        EXPECT_EQ(s.bytes(), literal_of(context > kContextConfig, set)) << context;
        EXPECT_EQ(d.type, 0x28);
        EXPECT_EQ(d.constant, 1);
        EXPECT_EQ(d.size, 32);
        EXPECT_EQ(d.text, std::string(reinterpret_cast<const char*>(set.data()), 32));
        EXPECT_EQ(s.c.lex.current.code, tok::Semicolon);
        EXPECT_EQ(s.text(), "");
    }
}

TEST(SetOperands, BadTextKeepsTheBitsBeforeTheFault) {
    SetSession s("tabset ( \"2 x\" )");
    s.c.gen.decl_context = kContextProcedure;
    ExprDesc d;
    compile_set_constant(s.c, kSetTab, d);
    SetBytes set{};
    set[0] = 0x04;
    EXPECT_EQ(s.bytes(), literal_of(true, set));
    EXPECT_EQ(d.constant, 1);
    EXPECT_NE(s.text().find("Error   2206  (1,10)     Invalid Tab Set"), std::string::npos) << s.out;
}

// chrset of a variable: PUSH, the address of a 32-character temporary, SWAP, PUSHSTRVAL
// and the built-in ChrSet (854: prefix 3, then 0x56). tabset of a variable is error 212
// and gets the same code.
TEST(SetOperands, VariableTextIsConvertedAtRunTime) {
    for (int form : {kSetChr, kSetTab}) {
        SetSession s("string v[10]\nchrset(v) ;");
        compile_string_declaration(s.c, true);
        s.c.gen.decl_context = kContextProcedure;
        begin_body_temps(s.c);
        begin_statement_temps(s.c);
        const int start = s.c.code.position;
        ExprDesc d;
        compile_set_constant(s.c, form, d);
        Bytes b = s.bytes();
        ASSERT_GE(b.size(), static_cast<std::size_t>(start) + 9);
        const std::size_t n = b.size();
        EXPECT_EQ(b[n - 8], PUSH);
        EXPECT_EQ(b[n - 7], ADDRLOCAL);
        EXPECT_EQ(b[n - 4], SWAP);
        EXPECT_EQ(b[n - 3], PUSHSTRVAL);
        EXPECT_EQ(b[n - 2], 3 + kBuiltinPrefixBias);
        EXPECT_EQ(b[n - 1], 0x56);
        EXPECT_EQ(d.type, 0x28);
        EXPECT_EQ(d.constant, 0);
        EXPECT_EQ(d.size, 32);
        EXPECT_EQ(s.c.lex.current.code, tok::Semicolon);
        const bool reported = s.text().find("Error   2212  (2,8)      constant string required") != std::string::npos;
        EXPECT_EQ(reported, form == kSetTab) << s.out;
    }
}

}  // namespace
}  // namespace kc32
