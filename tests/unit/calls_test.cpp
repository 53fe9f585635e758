// Calls of built-ins, procedures and menus compiled as operands: argument passing,
// defaults, counted commands, item lists and string results.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "code_fixture.h"
#include "codegen/calls.h"
#include "codegen/statements.h"

namespace kc32 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Adds a placed procedure P at 0x0123, a placed menu M at 0x0200, and a string procedure
// Name(integer) at 0x0100.
struct Calls : testing_support::ExprFixture {
    Symbol* proc;
    Symbol* menu;
    Symbol* name;
    Calls() {
        proc = global("P", kKindProcedure, kTypeNone, 0x0123);
        menu = global("M", kKindMenu, kTypeNone, 0x0200);
        name = global("Name", kKindProcedure, kTypeString, 0x0100);
        static constexpr ParamPair kNameParams[] = {{1, 0}, {kTypeInteger, 7}};
        name->params = kNameParams;
    }
};

struct CallCase {
    const char* source;
    Bytes bytes;
};

void check(Calls& f, const CallCase& tc) {
    SCOPED_TRACE(tc.source);
    set_position(f.c, 0);
    begin_statement_temps(f.c);
    EXPECT_EQ(f.compile(tc.source), tc.bytes);
    EXPECT_EQ(f.c.lex.current.code, tok::EndOfFile);
}

TEST_F(Calls, BuiltinsWithAndWithoutArguments) {
    const CallCase cases[] = {
        // Without arguments the record itself (329); with one its "+" variant (346).
        {"AbandonFile()", {0xF8, 0x49}},
        {"AbandonFile(1)", {0xA5, 0xA0, 0xF8, 0x5A}},
        // SubStr's left-out length is 255; the result goes to a 255-character temporary.
        {"SubStr(s, 3)", {0xAA, 0xD7, 0xFE, 0x9D, 0xAA, 0xE2, 0xFF, 0xA1, 0xA6, 3, 0x9F, 0xA7, 0xFF, 0, 0x9F, 0xFA, 0x06}},
        // Any other left-out integer is 0 (pushed as PUSHZERO).
        {"EditBuffer(s)", {0xAA, 0xE2, 0xFF, 0x9D, 0x90, 0x90, 0xFB, 0x18}},
        // A string result of an instruction from 1024 on is copied into its temporary.
        {"AddTrailingSlash(s)", {0xAA, 0xD7, 0xFE, 0x9D, 0xAA, 0xE2, 0xFF, 0x9D, 0xFB, 0x03, 0xBC, 0xFF}},
        // Below 1024 it is not; a buffer parameter gets a temporary of its own, 257 bytes lower.
        {"GetEnvStr(s)", {0xAA, 0xD7, 0xFE, 0x9D, 0xAA, 0xE2, 0xFF, 0xA2, 0xD6, 0xFD, 0xFF, 0xFA, 0x19}},
        // Any variable by address; Addr has no instruction of its own.
        {"Addr(x)", {0xAA, 0xFC, 0xFF}},
        {"Addr(s)", {0xAA, 0xE2, 0xFF}},
    };
    for (const CallCase& tc : cases) check(*this, tc);
    EXPECT_EQ(output(), "");
}

TEST_F(Calls, CountedCommands) {
    const CallCase cases[] = {
        {"Right()", {0x02}},
        {"Right(2)", {0x02, 0x02}},  // shorter than the loop
        {"Right(0)", {}},
        // A variable count: JFS skips the loop for 0, LOOP leads back to the instruction.
        {"Right(x)", {0xAB, 0xFC, 0xD3, 0x05, 0x9D, 0x02, 0xCC, 0xFE}},
        {"Right(-1)", {0xA6, 0xFF, 0x9D, 0x02, 0xCC, 0xFE}},
        {"Right(200)", {0xA7, 200, 0, 0x9D, 0x02, 0xCC, 0xFE}},
    };
    for (const CallCase& tc : cases) check(*this, tc);
}

TEST_F(Calls, EmptyArgumentsAndNamedObjects) {
    const CallCase cases[] = {
        // Three empty arguments pass -1; P passes its address.
        {"HookDisplay(,,,P)", {0xA6, 0xFF, 0x9F, 0xA6, 0xFF, 0x9F, 0xA6, 0xFF, 0x9F, 0xA7, 0x23, 0x01, 0x9F, 0xFA, 0x35}},
        {"HookDisplay(P,,,)", {0xA7, 0x23, 0x01, 0x9F, 0xA6, 0xFF, 0x9F, 0xA6, 0xFF, 0x9F, 0xA6, 0xFF, 0x9F, 0xFA, 0x35}},
        // A menu passes its address as a word, an integer variable its value as a long.
        {"SetMenuBar(M)", {0xA7, 0x00, 0x02, 0x9F, 0xFA, 0x7F}},
        {"SetMenuBar(x)", {0xAB, 0xFC, 0xA0, 0xFA, 0x7F}},
        {"SetMenuBar(M)", {0xA7, 0x00, 0x02, 0x9F, 0xFA, 0x7F}},
    };
    for (const CallCase& tc : cases) check(*this, tc);
}

TEST_F(Calls, WrongKindOfObjectEndsTheRun) {
    read("HookDisplay(,,,x)");
    ExprDesc d;
    EXPECT_THROW(compile_expression(c, d), FatalStop);
    EXPECT_NE(output().find("'Proc' type expected"), std::string::npos);
}

// The command of a key definition or menu is looked up among the global Symbols first; one
// that is neither procedure nor menu is compiled as a call all the same and is refused there.
TEST_F(Calls, CommandNamingAVariableEndsTheRun) {
    global("G", kKindVariable, kTypeInteger, 0x0010);
    read("G(1)");
    EXPECT_THROW(compile_command(c), FatalStop);
    EXPECT_EQ(output(), "Error   2343  (1,3)      Procedure or Menu 'G' not found\n");
}

TEST_F(Calls, MessageItemLists) {
    const CallCase cases[] = {
        // A single item is passed as it is.
        {"Message(\"x\")", {0xBA, 1, 0, 'x', 0xF8, 0x4F}},
        // "a", a blank for the ";", and "b", joined in a temporary.
        {"Message(\"a\";\"b\")",
         {0xBA, 1, 0, 'a', 0x9D, 0xAA, 0xD7, 0xFE, 0xCD, 0xBC, 0xFF, 0x9D, 0xBA, 1, 0, ' ', 0xBE, 0xFF, 0x9D, 0xBA, 1, 0,
          'b', 0xBE, 0xFF, 0xF8, 0x4F}},
        // An integer is formatted with width 0.
        {"Message(x)", {0xAB, 0xFC, 0xA0, 0xA4, 0xFA, 0x14, 0xF8, 0x4F}},
        // Width and fill character.
        {"Message(s:5:\"*\")", {0xAA, 0xE2, 0xFF, 0xA1, 0xA6, 5, 0x9D, 0xA6, '*', 0xFA, 0x20, 0x9C, 0xFA, 0x13, 0xF8, 0x4F}},
    };
    for (const CallCase& tc : cases) check(*this, tc);
}

TEST_F(Calls, StringProcedureResultGoesToATemporary) {
    ExprDesc d;
    EXPECT_EQ(compile("Name(5)", d), (Bytes{0xAA, 0xD7, 0xFE, 0x9D, 0xA6, 5, 0x9D, 0x99, 0x00, 0x01, 0xBC, 0xFF}));
    EXPECT_EQ(d.type, kTypeString);
    EXPECT_EQ(d.constant, 0);
}

// The result of a string procedure is copied into a fresh temporary, so a concatenation
// appends to that temporary in place instead of copying the result into a second one.
// A string built-in's result does not count as such: it is copied first.
TEST_F(Calls, StringProcedureResultIsAppendedToInPlace) {
    const CallCase cases[] = {
        {"Name(5) + \"x\"",
         {0xAA, 0xD7, 0xFE, 0x9D, 0xA6, 5, 0x9D, 0x99, 0x00, 0x01, 0xBC, 0xFF, 0x9D, 0xA6, 'x', 0xC1, 0xFF}},
        {"AddTrailingSlash(s) + \"x\"",
         {0xAA, 0xD7, 0xFE, 0x9D, 0xAA, 0xE2, 0xFF, 0x9D, 0xFB, 0x03, 0xBC, 0xFF, 0x9D, 0xAA, 0xD6, 0xFD, 0xCD, 0xBC,
          0xFF, 0x9D, 0xA6, 'x', 0xC1, 0xFF}},
    };
    for (const CallCase& tc : cases) check(*this, tc);
}

TEST_F(Calls, CallOfALaterProcedureIsFilledInWhenItIsPlaced) {
    Symbol* later = global("Later", kKindProcedure, kTypeInteger, -1);
    later->flags = 0;
    const Bytes b = compile("Later() + 1");
    ASSERT_LT(later->address, -3);  // a pending key, written as the placeholder
    EXPECT_EQ(b, (Bytes{0x99, static_cast<std::uint8_t>(later->address), 0xFF, 0xD6}));
    place_fixups(c.global_fixups, later->address, 0x0456);
    resolve_global_fixups(c);
    EXPECT_EQ(code(), (Bytes{0x99, 0x56, 0x04, 0xD6}));
}

}  // namespace
}  // namespace kc32
