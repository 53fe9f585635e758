// Symbol operations that read tokens: global objects, member access, word lists, colours.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/run.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

// Runs the symbol operations that consume tokens on real source text, written to a temporary file
// and opened like any other source. Each operation starts from the token in c.lex.current, so
// read() has to load the first one before the call. Where the operation leaves that token is part
// of its contract, and the tests often check it beside the returned Symbol, index or colour value.
// Errors are compared as complete console lines, whose (line,column) can be counted off in the
// source string.
struct SymbolTokens : ::testing::Test {
    TempDir dir;
    std::string captured;
    Io io;
    Compilation c{io};

    SymbolTokens() {
        io.capture = &captured;
        c.options.quiet = true;
    }

    // Opens `source` and reads its first token.
    void read(std::string_view source) {
        open_source(c, dir.write("t.s", source));
        next_token(c);
    }

    std::string output() {
        flush_console(c);
        return captured;
    }

    // A global register record with the members flags, ax and bx.
    Symbol* record(std::string_view name) {
        bool existed = false;
        Symbol* r = declare_symbol(c, existed, SourcePos{}, kDeclareGlobal, c.symbols.global, name);
        // declare_symbol leaves kind, type and members at their defaults, so the record is
        // completed by hand. Its own flags stay 0, which lets the tests see what a lookup adds to
        // them.
        r->kind = kKindVariable;
        r->type = kTypeRecord;
        r->members = std::make_unique<SymbolTable>();
        for (std::string_view m : {"flags", "ax", "bx"}) {
            Symbol* member = declare_symbol(c, existed, SourcePos{}, kDeclareGlobal, *r->members, m);
            member->kind = kKindVariable;
            member->type = kTypeInteger;
            member->flags = 0x1E;
            member->parent = r;
        }
        return r;
    }
};

TEST_F(SymbolTokens, RecordMemberIsReachedThroughItsRecord) {
    Symbol* regs = record("Regs");
    read("regs.AX;");
    // Reads past "regs" and "." and stops on the member's name.
    Symbol* ax = lookup_qualified(c, true);
    ASSERT_NE(ax, nullptr);
    EXPECT_EQ(ax->name, "ax");
    EXPECT_EQ(ax->parent, regs);
    EXPECT_EQ(c.lex.current.text, "AX");  // the member name is left for the caller
    // Reaching a member marks the record itself as both referenced and defined, so that a record
    // used only through its members is not reported as unused.
    EXPECT_EQ(regs->flags & (SYM_REFERENCED | SYM_DEFINED), SYM_REFERENCED | SYM_DEFINED);
    EXPECT_EQ(output(), "");
}

TEST_F(SymbolTokens, MemberAccessNotAllowedOrNotARecordLeavesTheToken) {
    Symbol* regs = record("Regs");
    read("Regs.ax");
    // With marking on, the lookup could set flags on the record and the check for 0 would fail.
    c.symbols.reference_marking = false;
    // With false the record itself is the result and the "." after it stays unread.
    EXPECT_EQ(lookup_qualified(c, false), regs);
    EXPECT_EQ(c.lex.current.text, "Regs");
    EXPECT_EQ(regs->flags, 0);

    bool existed = false;
    Symbol* x = declare_symbol(c, existed, SourcePos{}, kDeclareGlobal, c.symbols.global, "x");
    // Replacing the text of the current token saves opening another source. The unread input still
    // begins with ".", yet x is returned at once because it is no record.
    c.lex.current.text = "X";
    EXPECT_EQ(lookup_qualified(c, true), x);
    EXPECT_EQ(c.lex.current.text, "X");
    c.lex.current.text = "nothing";
    EXPECT_EQ(lookup_qualified(c, true), nullptr);
}

TEST_F(SymbolTokens, UnknownMemberIsNull) {
    record("Regs");
    read("Regs.zz");
    // Null has two forms that differ in the token: here the record and its dot are consumed and
    // "zz" is current, while an unknown plain name is left where it was.
    EXPECT_EQ(lookup_qualified(c, true), nullptr);
    EXPECT_EQ(c.lex.current.text, "zz");
}

TEST_F(SymbolTokens, RecordWithoutItsDotIsFatal336) {
    record("Regs");
    read("Regs ax");
    // The error is placed at the token found instead of the dot: "ax" starts at column 6.
    EXPECT_THROW(lookup_qualified(c, true), FatalStop);
    EXPECT_EQ(output(), "Error   2336  (1,6)      '.' expected\n");
}

TEST_F(SymbolTokens, DefinitionCompletesThePredefinedMainAndAdvances) {
    init_predefined(c);
    read("\n  MAIN next");
    bool existed = false;
    Symbol* s = declare_global_object(c, kTypeNone, kKindProcedure, existed);
    EXPECT_TRUE(existed);
    EXPECT_EQ(s, c.symbols.main);
    EXPECT_EQ(s->name, "Main");
    EXPECT_EQ(s->line, 2);
    EXPECT_EQ(s->column, 3);
    // Completing the predefined Symbol updates its position but adds no flags, and its stored
    // spelling stays "Main" although the source says MAIN.
    EXPECT_EQ(s->flags, SYM_CONSTANT);
    EXPECT_EQ(c.lex.current.text, "next");
    EXPECT_EQ(output(), "");
}

TEST_F(SymbolTokens, OtherReturnTypeForMainIs217AndGoesOn) {
    init_predefined(c);
    read("Main");
    // The mismatch is reported but not fatal: the known Symbol is still returned and the name is
    // consumed, so compilation can continue.
    Symbol* s = declare_global_object(c, kTypeInteger, kKindProcedure);
    EXPECT_EQ(s, c.symbols.main);
    EXPECT_EQ(output(), "Error   2217  (1,1)      Error in redeclaration of 'Main'\n");
    EXPECT_EQ(c.diag.error_count, 1);
    EXPECT_EQ(c.lex.current.code, tok::EndOfFile);
}

TEST_F(SymbolTokens, ForwardThenDefinitionPassesAndASecondDefinitionIs327) {
    read("Later later LATER");
    c.symbols.reading_forward = true;
    // Starts as true so that the check after the call proves it was written.
    bool existed = true;
    Symbol* s = declare_global_object(c, kTypeString, kKindProcedure, existed);
    EXPECT_FALSE(existed);
    EXPECT_EQ(s->kind, kKindProcedure);
    EXPECT_EQ(s->type, kTypeString);
    EXPECT_EQ(s->column, 1);

    c.symbols.reading_forward = false;
    // Allowed because the Symbol has only been announced so far: existed becomes true, the same
    // Symbol comes back, and its position moves from column 1 to column 7.
    EXPECT_EQ(declare_global_object(c, kTypeString, kKindProcedure, existed), s);
    EXPECT_TRUE(existed);
    EXPECT_EQ(s->column, 7);  // the definition's position replaces the forward one
    EXPECT_EQ(output(), "");

    // declare_global_object does not set these flags itself. They tell a finished definition from
    // a forward one, so the third name, at column 13, is now a duplicate.
    s->flags |= SYM_PLACED | SYM_DEFINED;  // as the procedure compiler leaves it
    EXPECT_THROW(declare_global_object(c, kTypeString, kKindProcedure), FatalStop);
    EXPECT_EQ(output(), "Error   2327  (1,13)     duplicate identifier 'LATER'\n");
}

TEST_F(SymbolTokens, NewObjectTakesKindTypeAndPublicFlag) {
    read("Shown Hidden");
    c.symbols.reading_public = true;
    Symbol* shown = declare_global_object(c, kTypeInteger, kKindMenu);
    // reading_public matters at the moment of the declaration: clearing it afterwards leaves Shown
    // public.
    c.symbols.reading_public = false;
    Symbol* hidden = declare_global_object(c, kTypeNone, kKindHelp);
    EXPECT_EQ(shown->kind, kKindMenu);
    EXPECT_EQ(shown->type, kTypeInteger);
    EXPECT_EQ(shown->flags, SYM_PUBLIC);
    EXPECT_EQ(shown->global, 1);
    EXPECT_EQ(hidden->kind, kKindHelp);
    EXPECT_EQ(hidden->flags, 0);
    EXPECT_EQ(c.symbols.global.in_order.size(), 2u);
}

TEST_F(SymbolTokens, ReservedWordAsObjectNameIsFatal342) {
    read("  menu");
    EXPECT_THROW(declare_global_object(c, kTypeNone, kKindProcedure), FatalStop);
    EXPECT_EQ(output(), "Error   2342  (1,3)      Reserved keyword 'menu'\n");
}

constexpr std::array<std::string_view, 3> kWords = {"include", "define", "ifdef"};

TEST_F(SymbolTokens, WordListsMatchWholeWordsWithoutCase) {
    read("IfDef define defin sizes");
    // word_index only looks, so the next call still sees "IfDef" and gives 2 again, the place of
    // "ifdef" in kWords; expect_word_from then moves on to "define".
    EXPECT_EQ(word_index(c, kWords), 2);
    EXPECT_EQ(expect_word_from(c, kWords), 2);
    // A failed accept_word must leave the token alone, so that the caller can try another word;
    // only a match advances.
    EXPECT_FALSE(accept_word(c, "defines"));
    EXPECT_EQ(c.lex.current.text, "define");
    EXPECT_TRUE(accept_word(c, "DEFINE"));
    EXPECT_EQ(word_index(c, kWords), -1);  // "defin" is no prefix match
    EXPECT_THROW(expect_word_from(c, kWords), FatalStop);
    EXPECT_EQ(output(), "Error   2335  (1,14)     Undefined symbol 'defin' encountered\n");
}

TEST_F(SymbolTokens, ColourExpressionValues) {
    struct Case {
        const char* source;
        int value;
    };
    // The value is the colour, plus 8 for bright, plus 16 times the background: bright yellow on
    // red is 6 + 8 + 16 * 4 = 78. Blink and intense stand for the same bit, 0x80, so giving both
    // adds it only once.
    const Case cases[] = {
        {"color(white);", 7},
        {"color(bright white on blue);", 31},
        {"color(blink red);", 0x84},
        {"color(bright yellow on red);", 78},
        {"color(intense black);", 0x80},
        {"COLOR(Blink Intense BRIGHT cyan ON magenta);", 0x80 + 8 + 3 + 16 * 5},
        {"color(black on white);", 0x70},
    };
    for (const Case& k : cases) {
        // A new Compilation for each case starts with no open files and no leftover tokens,
        // although they all share the fixture's io.
        Compilation fresh{io};
        fresh.options.quiet = true;
        open_source(fresh, dir.write("colour.s", k.source));
        next_token(fresh);
        ASSERT_EQ(fresh.lex.current.code, tok::Color) << k.source;
        EXPECT_EQ(compile_color(fresh), k.value) << k.source;
        EXPECT_EQ(fresh.lex.current.code, tok::Semicolon) << k.source;  // ")" consumed
    }
    EXPECT_EQ(output(), "");
}

TEST_F(SymbolTokens, OptionalColourWordsOutOfOrderAre335) {
    read("color(intense blink black)");
    // The optional words are taken in the fixed order blink, intense, bright. After "intense" a
    // "blink" can only be read as a colour name, which it is not.
    EXPECT_THROW(compile_color(c), FatalStop);
    EXPECT_EQ(output(), "Error   2335  (1,15)     Undefined symbol 'blink' encountered\n");
}

TEST_F(SymbolTokens, ColourWithoutParenthesesIs336) {
    read("color red)");
    EXPECT_THROW(compile_color(c), FatalStop);
    EXPECT_EQ(output(), "Error   2336  (1,7)      '(' expected\n");

    Compilation other{io};
    other.options.quiet = true;
    // Both Compilations write to the same string, so the first message has to go before the second
    // is compared.
    captured.clear();
    open_source(other, dir.write("close.s", "color(red;"));
    next_token(other);
    EXPECT_THROW(compile_color(other), FatalStop);
    // output() flushes c only; the text of this second Compilation needs its own flush.
    flush_console(other);
    EXPECT_EQ(captured, "Error   2336  (1,10)     ')' expected\n");
}

}  // namespace
}  // namespace kc32
