// The expression compiler on small sources inside a procedure body: the code bytes and the
// descriptor each form produces. Expected bytes are written out from the code shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "code_fixture.h"

namespace kc32 {
namespace {

using testing_support::ExprFixture;
using Bytes = std::vector<std::uint8_t>;

// --- Folding ---

struct FoldCase {
    const char* source;
    std::int32_t value;
    int type;
    Bytes bytes;
};

TEST_F(ExprFixture, ConstantOperationsFoldToOneLiteral) {
    const FoldCase cases[] = {
        {"2 + 3 * 4", 14, kTypeInteger, {0xA6, 14}},
        {"(2 + 3) * 4", 20, kTypeInteger, {0xA6, 20}},
        {"10 - 4 - 3", 3, kTypeInteger, {0xA6, 3}},  // left to right
        {"-7 / 2", -3, kTypeInteger, {0xA6, 0xFD}},   // truncates toward zero
        {"-7 mod 2", -1, kTypeInteger, {0xA6, 0xFF}},
        {"1 shl 33", 1, kTypeInteger, {0xA5}},        // count limited to 32, then modulo 32
        {"1 shl 31", INT32_MIN, kTypeInteger, {0xA8, 0, 0, 0, 0x80}},
        {"-8 shr 1", -4, kTypeInteger, {0xA6, 0xFC}},  // arithmetic
        {"2147483647 + 1", INT32_MIN, kTypeInteger, {0xA8, 0, 0, 0, 0x80}},
        {"not 5", 0, kTypeBool, {0xA4}},
        {"not 0", 1, kTypeBool, {0xA5}},
        {"~0", -1, kTypeInteger, {0xA6, 0xFF}},
        {"- -3", 3, kTypeInteger, {0xA6, 3}},
        {"6 & 3 | 8 ^ 1", 11, kTypeInteger, {0xA6, 11}},
        {"3 > 2 and 0", 0, kTypeBool, {0xA4}},
        {"0 or 7", 1, kTypeBool, {0xA5}},
        {"300 == 300", 1, kTypeBool, {0xA5}},
        {"1000", 1000, kTypeInteger, {0xA7, 0xE8, 0x03}},
        {"length(\"abc\")", 3, kTypeInteger, {0xA6, 3}},
        {"abs(-5)", 5, kTypeInteger, {0xA6, 0xFB, 0xA6, 5}},  // the positive value follows
    };
    for (const FoldCase& tc : cases) {
        SCOPED_TRACE(tc.source);
        set_position(c, 0);
        c.body_fixups = FixupTable{};
        ExprDesc d;
        Bytes b = compile(tc.source, d);
        EXPECT_EQ(d.constant, 1);
        EXPECT_EQ(d.value, tc.value);
        EXPECT_EQ(d.type, tc.type);
        EXPECT_EQ(b, tc.bytes);
    }
    EXPECT_EQ(output(), "");
}

TEST_F(ExprFixture, DivisionByZeroWarnsAndGivesZero) {
    for (const char* source : {"7 / 0", "7 mod 0"}) {
        SCOPED_TRACE(source);
        set_position(c, 0);
        captured.clear();
        ExprDesc d;
        EXPECT_EQ(compile(source, d), (Bytes{0xA4}));
        EXPECT_EQ(d.value, 0);
        EXPECT_EQ(d.constant, 1);
        EXPECT_NE(output().find("1103"), std::string::npos);
        EXPECT_NE(captured.find("Division by zero"), std::string::npos);
    }
}

TEST_F(ExprFixture, AndOrFoldingDropsTheirJumps) {
    compile("1 and 2 or 0");
    EXPECT_EQ(code(), (Bytes{0xA5}));
    for (const Fixup& f : c.body_fixups.records) EXPECT_EQ(f.active, 0) << "jump left at " << f.origin;
}

// --- Peepholes and operators on variables ---

TEST_F(ExprFixture, IntegerPeepholes) {
    const struct {
        const char* source;
        Bytes bytes;
    } cases[] = {
        {"x + 0", {0xAB, 0xFC}},
        {"x + 1", {0xAB, 0xFC, 0xD6}},
        {"x - 1", {0xAB, 0xFC, 0xD7}},
        {"x - 0", {0xAB, 0xFC}},
        {"x + 2", {0xAB, 0xFC, 0x9D, 0xA6, 2, 0xE0}},
        {"x == 0", {0xAB, 0xFC, 0xDB}},
        {"x <> 0", {0xAB, 0xFC}},
        {"x == 2", {0xAB, 0xFC, 0x9D, 0xA6, 2, 0xF1}},
        {"-x", {0xAB, 0xFC, 0xDC}},
        {"- -x", {0xAB, 0xFC}},
        {"~ ~x", {0xAB, 0xFC}},
        {"not x", {0xAB, 0xFC, 0xDB}},
        {"-x * 2", {0xAB, 0xFC, 0xDC, 0x9D, 0xA6, 2, 0xDD}},  // the minus takes x alone
        {"1 + x", {0x91, 0xAB, 0xFC, 0xE0}},                  // the pushed 1 is PUSHONE
        {"(x > 1) + 1", {0xAB, 0xFC, 0x9D, 0xA5, 0xEA, 0xD6}},  // already 0 or 1: no TOBOOL
        {"x + abs(-1)", {0xAB, 0xFC, 0xD6}},                    // all of the operand's code goes
        // A folded comparison is a literal but not a constant: its PUSHONE is the left
        // operand and stays, so the operation is a real ADD.
        {"(\"a\" < \"b\") + 1", {0x91, 0xA5, 0xE0}},
        // The same literal before == 0 or <> 0: the push that took the load in is dropped
        // with the right operand, and the load comes back, so no stray value stays on the
        // stack and NOT sees the comparison's result.
        {"(\"a\" < \"b\") == 0", {0xA5, 0xDB}},
        {"(\"a\" > \"b\") == 0", {0xA4, 0xDB}},
        {"(\"a\" < \"b\") <> 0", {0xA5}},
        {"length(chr(x)) == 0", {0xAB, 0xFC, 0xA5, 0xDB}},
        {"length(chr(x)) <> 0", {0xAB, 0xFC, 0xA5}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.source);
        set_position(c, 0);
        ExprDesc d;
        EXPECT_EQ(compile(tc.source, d), tc.bytes);
        EXPECT_EQ(d.constant, 0);
    }
}

TEST_F(ExprFixture, AndOfIntegersIsNormalisedBeforeArithmetic) {
    ExprDesc d;
    compile("(x and 2) + 1", d);
    // JF over the 2 lands on TOBOOL; the + 1 becomes INC.
    EXPECT_EQ(resolved(), (Bytes{0xAB, 0xFC, 0xD3, 3, 0xA6, 2, 0xD8, 0xD6}));
    EXPECT_EQ(d.type, kTypeInteger);
}

// In a system source "x = value" inside an expression assigns, and the assigned value is the
// operand's. The variable is not read first: the assignment is all the code, and it places
// an unplaced variable without a warning.
TEST_F(ExprFixture, EmbeddedAssignmentInSystemSource) {
    Symbol* u = local("u", kTypeInteger, -8);
    u->flags = 0;
    read("u = x + 5");
    c.system_mode = true;  // opening the source set it for a ".s" file
    ExprDesc d;
    compile_expression(c, d);
    EXPECT_EQ(code(), (Bytes{0xAB, 0xFC, 0x9D, 0xA6, 5, 0xE0, 0xB4, 0xF8}));
    EXPECT_EQ(d.type, kTypeInteger);
    EXPECT_EQ(d.constant, 0);
    EXPECT_NE(u->flags & SYM_PLACED, 0);
    EXPECT_EQ(output(), "");
}

TEST_F(ExprFixture, UnplacedVariableWarns) {
    local("u", kTypeInteger, -8)->flags = 0;
    compile("u + x");
    EXPECT_NE(output().find("1101"), std::string::npos);
    EXPECT_NE(captured.find("Variable 'u' possibly used before initialization"), std::string::npos);
}

// A register member as an operand: the record's name, ".", then the member, whose own address,
// type and flags decide the code and the warnings.
TEST_F(ExprFixture, RegisterMemberOperand) {
    Symbol* r = global("R", kKindVariable, kTypeRecord, 0);
    r->flags = 0;
    r->members = std::make_unique<SymbolTable>();
    bool existed = false;
    Symbol* ax = declare_symbol(c, existed, SourcePos{}, kDeclareGlobal, *r->members, "ax");
    ax->kind = kKindVariable;
    ax->type = kTypeInteger;
    ax->global = 1;
    ax->address = 0x10;
    ax->flags = SYM_VALUED | SYM_PLACED | SYM_DEFINED;
    ax->parent = r;

    ExprDesc d;
    EXPECT_EQ(compile("r.AX + 1", d), (Bytes{0xAD, 0x10, 0xD6}));  // LDGLOBALB 0x10, INC
    EXPECT_EQ(d.type, kTypeInteger);
    EXPECT_EQ(d.constant, 0);
    EXPECT_EQ(r->flags & (SYM_REFERENCED | SYM_DEFINED), SYM_REFERENCED | SYM_DEFINED);
    EXPECT_NE(ax->flags & SYM_REFERENCED, 0);
    EXPECT_EQ(output(), "");

    // The warning names the member as declared.
    ax->flags = 0;
    set_position(c, 0);
    EXPECT_EQ(compile("R.Ax"), (Bytes{0xAD, 0x10}));
    EXPECT_NE(output().find("Variable 'ax' possibly used before initialization"), std::string::npos) << captured;

    captured.clear();
    EXPECT_THROW(compile("R.zz"), FatalStop);
    EXPECT_NE(output().find("Variable 'zz' not found"), std::string::npos) << captured;
}

TEST_F(ExprFixture, TypeErrorsEndTheRun) {
    for (const char* source : {"\"ab\" - 1", "1 + \"ab\"", "-\"ab\"", "chr(300)", "x = 1", "asc(\"\")"}) {
        SCOPED_TRACE(source);
        Compilation k{io};
        k.options.quiet = true;
        init_keywords(k);
        allocate_code_buffer(k);
        k.gen.decl_context = kContextProcedure;
        bool existed = false;
        Symbol* x = declare_symbol(k, existed, SourcePos{}, 0, k.symbols.local, "x");
        x->kind = kKindVariable;
        x->type = kTypeInteger;
        x->address = -4;
        x->flags = SYM_PLACED;
        open_source(k, dir.write("e.s", source));
        next_token(k);
        ExprDesc d;
        EXPECT_THROW(compile_expression(k, d), FatalStop);
    }
}

TEST_F(ExprFixture, DeepNestingIsReportedNotOverflowed) {
    std::string source(100000, '(');
    source += "1";
    source += std::string(100000, ')');
    read(source);
    ExprDesc d;
    EXPECT_THROW(compile_expression(c, d), FatalStop);
    EXPECT_NE(output().find("expression nested too deeply"), std::string::npos);
}

// --- Strings ---

TEST_F(ExprFixture, LiteralConcatenationFoldsWithoutTemporary) {
    ExprDesc d;
    EXPECT_EQ(compile("\"ab\" + \"c\" + \"de\"", d), (Bytes{0xBA, 5, 0, 'a', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(d.constant, 1);
    EXPECT_EQ(d.text, "abcde");
    EXPECT_EQ(d.size, 5);
    EXPECT_EQ(c.expr.temps.used, 0);
    EXPECT_EQ(c.expr.temps.reserved, 0);
}

TEST_F(ExprFixture, VariableConcatenationCopiesIntoATemporary) {
    ExprDesc d;
    // s into a 255-character temporary at -(40 + 257) = -297, then "xy" appended; the next
    // "+" appends in place.
    EXPECT_EQ(compile("s + \"xy\" + s", d), (Bytes{0xAA, 0xE2, 0xFF, 0x9D, 0xAA, 0xD7, 0xFE, 0xCD, 0xBC, 0xFF, 0x9D,
                                                 0xBA, 2, 0, 'x', 'y', 0xBE, 0xFF, 0x9D, 0xAA, 0xE2, 0xFF, 0xBE, 0xFF}));
    EXPECT_EQ(d.type, kTypeString);
    EXPECT_EQ(d.constant, 0);
    EXPECT_EQ(c.expr.temps.peak, 257);
}

TEST_F(ExprFixture, ConstantStringComparisonsFoldButAreNotConstant) {
    const struct {
        const char* source;
        Bytes bytes;
    } cases[] = {
        {"\"abc\" < \"abd\"", {0xA5}},
        {"\"ab\" < \"abc\"", {0xA5}},
        {"\"abc\" > \"abd\"", {0xA4}},
        {"\"ab\" == \"ab\"", {0xA5}},
        {"\"Ab\" == \"ab\"", {0xA4}},       // case counts
        {"\"\xE9\" > \"z\"", {0xA5}},       // bytes compare unsigned
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.source);
        set_position(c, 0);
        ExprDesc d;
        EXPECT_EQ(compile(tc.source, d), tc.bytes);
        EXPECT_EQ(d.constant, 0);
        EXPECT_EQ(d.type, kTypeBool);
    }
}

TEST_F(ExprFixture, CharacterAndStringComparisons) {
    const struct {
        const char* source;
        Bytes bytes;
    } cases[] = {
        // A one-character literal becomes a one-byte string between two SWAPs.
        {"\"b\" < s", {0xA6, 'b', 0x9D, 0xAA, 0xE2, 0xFF, 0xCD, 0xBA, 1, 0, 'b', 0xCD, 0xED}},
        // chr(x) goes through a one-character temporary at -(40 + 3).
        {"chr(x) < s", {0xAB, 0xFC, 0x9D, 0xAA, 0xE2, 0xFF, 0xCD, 0x9D, 0xAA, 0xD5, 0xFF, 0xCD, 0xBF, 1, 0xCD, 0xED}},
        // Two character codes compare as integers.
        {"chr(x) == \"a\"", {0xAB, 0xFC, 0x9D, 0xA6, 'a', 0xF1}},
        // A character on the right becomes a one-byte string literal in place.
        {"s <> \"a\"", {0xAA, 0xE2, 0xFF, 0x9D, 0xBA, 1, 0, 'a', 0xF4}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.source);
        set_position(c, 0);
        begin_statement_temps(c);
        EXPECT_EQ(compile(tc.source), tc.bytes);
    }
}

// --- Slices ---

TEST_F(ExprFixture, SlicesInTheirThreeForms) {
    const struct {
        const char* source;
        Bytes bytes;
        int size;
    } cases[] = {
        // s[2] is s[2:1]: a temporary of 1 at -(40 + 3).
        {"s[2]", {0xAA, 0xE2, 0xFF, 0x9D, 0xA6, 2, 0x9D, 0x91, 0xAA, 0xD5, 0xFF, 0xC2, 1}, 1},
        {"s[2:3]", {0xAA, 0xE2, 0xFF, 0x9D, 0xA6, 2, 0x9D, 0xA6, 3, 0x9D, 0xAA, 0xD3, 0xFF, 0xC2, 3}, 3},
        // s[2..4] pushes 4 as the third value and cuts to 3 characters.
        {"s[2..4]", {0xAA, 0xE2, 0xFF, 0x9D, 0xA6, 2, 0x9D, 0xA6, 4, 0x9D, 0xAA, 0xD3, 0xFF, 0xC2, 3}, 3},
        // A reversed constant range gives a temporary of length 0.
        {"s[5..3]", {0xAA, 0xE2, 0xFF, 0x9D, 0xA6, 5, 0x9D, 0xA6, 3, 0x9D, 0xAA, 0xD6, 0xFF, 0xC2, 0}, 0},
        // Unknown bounds: the variable's maximum length, the length computed as j - i + 1.
        {"s[x..4]",
         {0xAA, 0xE2, 0xFF, 0x9D, 0xAB, 0xFC, 0x9D, 0x9D, 0xA6, 4, 0xE1, 0xDC, 0xD6, 0x9D, 0xAA, 0xC2, 0xFF, 0xC2, 20},
         20},
        // A start of 0 or 1 is pushed as PUSHZERO or PUSHONE, which leaves no copy in the
        // accumulator: the second push of the start is the same one-byte push, not a PUSH of
        // whatever the accumulator holds. Temporary of 20 at -(40 + 22).
        {"s[1..x]", {0xAA, 0xE2, 0xFF, 0x9D, 0x91, 0x91, 0xAB, 0xFC, 0xE1, 0xDC, 0xD6, 0x9D, 0xAA, 0xC2, 0xFF, 0xC2, 20},
         20},
        {"s[0..x]", {0xAA, 0xE2, 0xFF, 0x9D, 0x90, 0x90, 0xAB, 0xFC, 0xE1, 0xDC, 0xD6, 0x9D, 0xAA, 0xC2, 0xFF, 0xC2, 20},
         20},
        // With both bounds constant the second push goes anyway: 1 then the end 3.
        {"s[1..3]", {0xAA, 0xE2, 0xFF, 0x9D, 0x91, 0xA6, 3, 0x9D, 0xAA, 0xD3, 0xFF, 0xC2, 3}, 3},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.source);
        set_position(c, 0);
        begin_statement_temps(c);
        ExprDesc d;
        EXPECT_EQ(compile(tc.source, d), tc.bytes);
        EXPECT_EQ(d.type, kTypeString);
        EXPECT_EQ(d.size, tc.size);
        EXPECT_EQ(c.lex.current.code, tok::EndOfFile);
    }
}

// --- in, iif ---

TEST_F(ExprFixture, InStoresTheValueInAHiddenSlot) {
    ExprDesc d;
    compile("x in 1, 3..5", d);
    EXPECT_EQ(d.type, kTypeBool);
    // The slot is a 2-byte temporary at -(40 + 4) = -44; the miss key lands after the range
    // test, the hit key at the end.
    EXPECT_EQ(resolved(), (Bytes{0xAB, 0xFC, 0xB4, 0xD4, 0x9D, 0xA5, 0xF1, 0xD2, 17, 0xAB, 0xD4, 0x9D, 0xA6, 3,
                                 0xE9, 0xDB, 0xD3, 8, 0xA6, 5, 0x9D, 0xAB, 0xD4, 0xE9, 0xDB}));
    EXPECT_EQ(c.expr.temps.floor, 0);  // released
    EXPECT_EQ(c.expr.temps.peak, 4);
}

TEST_F(ExprFixture, IifJumpsAroundItsBranches) {
    ExprDesc d;
    compile("iif(x > 1, 2, 3)", d);
    EXPECT_EQ(d.type, kTypeInteger);
    EXPECT_EQ(d.constant, 0);
    EXPECT_EQ(resolved(), (Bytes{0xAB, 0xFC, 0x9D, 0xA5, 0xEA, 0xD3, 5, 0xA6, 2, 0xD1, 3, 0xA6, 3}));
    EXPECT_FALSE(c.gen.no_fusion);
}

TEST_F(ExprFixture, IifBranchesOfDifferentClassesMismatch) {
    read("iif(x > 1, 2, \"a\")");
    ExprDesc d;
    EXPECT_THROW(compile_expression(c, d), FatalStop);
}

// --- Built-in forms ---

TEST_F(ExprFixture, BuiltinForms) {
    const struct {
        const char* source;
        Bytes bytes;
        int type;
        int constant;
    } cases[] = {
        {"length(s)", {0xAA, 0xE2, 0xFF, 0xB0}, kTypeInteger, 0},
        {"chr(x)", {0xAB, 0xFC}, 0x24, 0},
        {"asc(s)", {0xAA, 0xE2, 0xFF, 0xD6, 0xD6, 0xAF}, kTypeInteger, 0},
        {"asc(\"AB\")", {0xA6, 'A'}, kTypeInteger, 1},
        {"sizeof(s)", {0xA6, 20}, kTypeInteger, 1},
        {"min(x, 3)", {0xAB, 0xFC, 0x9D, 0xA6, 3, 0xD4}, kTypeInteger, 0},
        {"str(255, 16)", {0xBA, 2, 0, 'f', 'f'}, kTypeString, 1},
        {"str(-12)", {0xBA, 3, 0, '-', '1', '2'}, kTypeString, 1},
        // str of a variable: temporary, value as long, base 0 meaning 10, then Str (780).
        {"str(x)", {0xAA, 0xD7, 0xFE, 0x9D, 0xAB, 0xFC, 0xA0, 0xA4, 0x9F, 0xFA, 0x0C}, kTypeString, 0},
        {"keyname(<F1>)", {0xBA, 2, 0, 'F', '1'}, kTypeString, 1},
        {"<F1>", {0xA7, 0x70, 0x10}, kTypeInteger, 1},
        {"<GreyEnter>", {0xA8, 0x0D, 0x90, 0, 0}, kTypeInteger, 1},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.source);
        set_position(c, 0);
        begin_statement_temps(c);
        ExprDesc d;
        EXPECT_EQ(compile(tc.source, d), tc.bytes);
        EXPECT_EQ(d.type, tc.type);
        EXPECT_EQ(d.constant, tc.constant);
        EXPECT_EQ(c.expr.temps.reserved, 0);
    }
    EXPECT_EQ(output(), "");
}

TEST_F(ExprFixture, GreyEnterKeepsItsSignedValue) {
    ExprDesc d;
    compile("<GreyEnter>", d);
    EXPECT_EQ(d.value, static_cast<std::int16_t>(0x900D));
}

// --- Constant expressions ---

TEST_F(ExprFixture, ConstantExpressionRemovesItsCode) {
    read("(1 shl 4) + 2, x + 1");
    EXPECT_EQ(constant_expression(c), 18);
    EXPECT_EQ(c.code.position, 0);
    expect_comma(c);
    EXPECT_EQ(constant_expression(c), 0);
    EXPECT_EQ(c.code.position, 0);
    EXPECT_NE(output().find("2211"), std::string::npos);
    EXPECT_NE(captured.find("constant expression expected"), std::string::npos);
}

TEST_F(ExprFixture, ConstantExpressionAtTopLevelLeavesNoReferences) {
    c.gen.decl_context = kContextTopLevel;
    read("1 and x");
    EXPECT_EQ(constant_expression(c), 0);
    for (const Fixup& f : c.global_fixups.records) EXPECT_EQ(f.active, 0);
}

TEST_F(ExprFixture, ConstantStringIntoText) {
    read("\"ab\" + str(7)");
    std::string text;
    EXPECT_TRUE(constant_string(c, text));
    EXPECT_EQ(text, "ab7");
    EXPECT_EQ(c.code.position, 0);
    EXPECT_EQ(c.expr.temps.used, 0);  // the temporaries of folded operations are given back
}

}  // namespace
}  // namespace kc32
