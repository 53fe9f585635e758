// The symbol table: case-insensitive names, declaration order, scopes, reference marking,
// the end-of-scope report, the predefined names and command-line defines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/option_symbols.h"
#include "driver/run.h"
#include "frontend/tokens.h"
#include "platform/ascii_case.h"
#include "symbols/symbols.h"

namespace kc32 {
namespace {

// Symbols are put into the tables of c.symbols directly, and tokens are set by hand, so no source
// file is opened. Declaration order matters: c takes io, so io must be built first.
struct SymbolTableTest : ::testing::Test {
    std::string captured;
    Io io;
    Compilation c{io};

    SymbolTableTest() {
        // Messages are collected in captured, which lets the tests compare whole report lines.
        io.capture = &captured;
        c.options.quiet = true;
    }

    std::string output() {
        // The text accumulates from call to call, so a test that checks output twice has to clear
        // captured in between.
        flush_console(c);
        return captured;
    }

    Symbol* declare(SymbolTable& t, std::string_view name, SourcePos pos = {}, int flags = 0) {
        // The result is dropped here. Without kDeclareQuiet in flags a duplicate throws, so a
        // Symbol that comes back is a new one; tests that need the answer call declare_symbol
        // themselves.
        bool existed = false;
        return declare_symbol(c, existed, pos, flags, t, name);
    }

    // A local Symbol in a given state, at line `line`, column 5.
    Symbol* local(std::string_view name, int kind, int flags, int line) {
        Symbol* s = declare(c.symbols.local, name, SourcePos{5, line, 0});
        s->kind = kind;
        // These are the Symbol's own SYM_ flags. They are set after the declaration because
        // declare_symbol takes a different set, the kDeclare ones, and starts every new Symbol
        // with flags 0.
        s->flags = flags;
        return s;
    }

    void set_token(int code, std::string text, int line, int column) {
        // Only these fields are replaced. The others, such as debug_entry, keep what they held,
        // and a new Symbol takes its srcpos from there.
        c.lex.current.code = code;
        c.lex.current.text = std::move(text);
        c.lex.current.line = line;
        c.lex.current.column = column;
        c.lex.current.file = 0;
    }
};

std::vector<std::string> declaration_order(const SymbolTable& t) {
    std::vector<std::string> names;
    // The order comes from in_order, which is kept separately from the index by name.
    for (const auto& s : t.in_order) names.push_back(s->name);
    return names;
}

std::vector<std::string> name_order(const SymbolTable& t) {
    // The sort works on a copy of the pointers, so the table's own declaration order is left as it
    // was.
    std::vector<Symbol*> sorted = t.in_order;
    sort_by_name(sorted);
    std::vector<std::string> names;
    for (const Symbol* s : sorted) names.push_back(s->name);
    return names;
}

TEST(SymbolNames, CompareWithoutCaseShorterFirst) {
    EXPECT_EQ(compare_names("foo", "FOO"), 0);
    EXPECT_LT(compare_names("abc", "ABD"), 0);
    // When one name is the beginning of the other, the shorter one comes first, whatever the case
    // of the letters.
    EXPECT_LT(compare_names("ab", "ABC"), 0);
    EXPECT_GT(compare_names("abc", "AB"), 0);
    // Only a-z is mapped: "_" (0x5F) sorts after every letter, digits before them.
    EXPECT_GT(compare_names("a_", "aZ"), 0);
    // The digit 9 is 0x39 and a letter compares as its capital, here 0x41, so the digit comes
    // first.
    EXPECT_LT(compare_names("a9", "aa"), 0);
    // Bytes compare unsigned.
    EXPECT_GT(compare_names("\xE9", "z"), 0);
    EXPECT_FALSE(names_equal("Foo", "Fo"));
}

TEST(SymbolNames, EqualWithoutCaseMapsOnlyLetters) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    // The later rows hold pairs that differ only in bit 5, the bit that separates "A" from "a". A
    // comparison that simply ignored that bit would take "@" and "`" for the same name.
    const Case cases[] = {
        {"count", "count", true},
        {"count", "COUNT", true},
        {"Count", "couNT", true},
        {"a_1", "A_1", true},
        {"", "", true},
        {"count", "counts", false},
        {"count", "mount", false},
        {"count", "couns", false},
        {"@", "`", false},   // 0x40 and 0x60 differ only in the case bit but are no letters
        {"[", "{", false},
        {"_", "\x7F", false},
        {"\xE9", "\xC9", false},  // 8-bit letters have no case here
        {"\xE9x", "\xE9X", true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(names_equal(k.a, k.b), k.equal) << k.a << " / " << k.b;
        // Swapping the operands must not change the answer.
        EXPECT_EQ(names_equal(k.b, k.a), k.equal) << k.b << " / " << k.a;
        // Lookup depends on equality and sorting on comparison, so the two functions have to agree
        // on which names are the same.
        EXPECT_EQ(compare_names(k.a, k.b) == 0, k.equal) << k.a << " / " << k.b;
    }
}

TEST_F(SymbolTableTest, NamesAreFoundWithoutRegardToCaseAndKeepTheirFirstSpelling) {
    Symbol* foo = declare(c.symbols.global, "Foo");
    EXPECT_EQ(find_symbol(c, c.symbols.global, "FOO"), foo);
    EXPECT_EQ(find_symbol(c, c.symbols.global, "foo"), foo);
    // Neither a shorter nor a longer name may match, so the length counts as well as the letters.
    EXPECT_EQ(find_symbol(c, c.symbols.global, "Fo"), nullptr);
    EXPECT_EQ(find_symbol(c, c.symbols.global, "Fooo"), nullptr);
    EXPECT_EQ(foo->name, "Foo");
}

TEST_F(SymbolTableTest, NewSymbolTakesPositionGlobalFlagAndDebuggerSource) {
    c.lex.current.debug_entry = 3;
    // The table is the local one although kDeclareGlobal is given: this shows that the Symbol's
    // global field comes from the flag and not from the table it is put in.
    Symbol* s = declare(c.symbols.local, "n", SourcePos{7, 12, 2}, kDeclareGlobal | kDeclareQuiet);
    EXPECT_EQ(s->column, 7);
    EXPECT_EQ(s->line, 12);
    EXPECT_EQ(s->file, 2);
    EXPECT_EQ(s->global, 1);
    // Copied from the debug_entry of the current token, set to 3 above, and not from the
    // SourcePos.
    EXPECT_EQ(s->srcpos, 3);
    EXPECT_EQ(s->address, -1);
    EXPECT_EQ(s->flags, 0);
    EXPECT_EQ(s->kind, kKindNone);
    EXPECT_EQ(s->parent, nullptr);
    // The same table without the flag gives 0.
    EXPECT_EQ(declare(c.symbols.local, "m")->global, 0);
}

TEST_F(SymbolTableTest, DuplicateDifferingOnlyInCaseIsFatal327) {
    declare(c.symbols.global, "Count", SourcePos{1, 1, 0});
    EXPECT_THROW(declare(c.symbols.global, "COUNT", SourcePos{7, 3, 0}), FatalStop);
    EXPECT_EQ(output(), "Error   2327  (3,7)      duplicate identifier 'COUNT'\n");
}

TEST_F(SymbolTableTest, SuppressedDuplicateReturnsTheExistingSymbolUnchanged) {
    Symbol* first = declare(c.symbols.global, "Count", SourcePos{1, 1, 0});
    // A value that a new Symbol would not have, so returning a fresh or reset one would show.
    first->value = 42;
    bool existed = false;
    Symbol* again = declare_symbol(c, existed, SourcePos{7, 3, 0}, kDeclareQuiet, c.symbols.global, "count");
    EXPECT_TRUE(existed);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->value, 42);
    EXPECT_EQ(again->line, 1);
    EXPECT_EQ(c.symbols.global.in_order.size(), 1u);
    EXPECT_EQ(output(), "");

    declare_symbol(c, existed, SourcePos{}, kDeclareQuiet, c.symbols.global, "other");
    // existed was still true from the call before, so this shows that declare_symbol also writes
    // false and does not just leave the variable alone.
    EXPECT_FALSE(existed);
}

TEST_F(SymbolTableTest, DeclarationOrderIsKeptWhileTheIndexWalksByName) {
    for (std::string_view n : {"delta", "Alpha", "charlie", "BRAVO"}) declare(c.symbols.global, n);
    EXPECT_EQ(declaration_order(c.symbols.global), (std::vector<std::string>{"delta", "Alpha", "charlie", "BRAVO"}));
    EXPECT_EQ(name_order(c.symbols.global), (std::vector<std::string>{"Alpha", "BRAVO", "charlie", "delta"}));
    // first() and last() follow declaration order; by name they would be Alpha and delta.
    EXPECT_EQ(c.symbols.global.first()->name, "delta");
    EXPECT_EQ(c.symbols.global.last()->name, "BRAVO");
}

TEST_F(SymbolTableTest, NameOrderBeyondTheFirstEightCharacters) {
    // Names that agree in their first eight characters (in either case) are ordered by the rest;
    // an eight-character name comes before its longer extensions, "_" after every letter.
    for (std::string_view n : {"procname_b", "PROCNAMEa", "ProcName", "procnamE_", "Procnama9", "PROCNAMA"})
        declare(c.symbols.global, n);
    // The eighth letter decides first: A comes before E, so both names beginning with "procnama"
    // lead. Among the rest the ninth character decides, and "procnamE_" precedes "procname_b"
    // because it is the beginning of it.
    EXPECT_EQ(name_order(c.symbols.global),
              (std::vector<std::string>{"PROCNAMA", "Procnama9", "ProcName", "PROCNAMEa", "procnamE_", "procname_b"}));
}

TEST_F(SymbolTableTest, ManyNamesDeclaredInSortedOrderAreAllFound) {
    // Sorted input is the case that degenerates an unbalanced tree.
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) {
        char buf[16];
        // Padding to five digits makes the order of the texts the same as the order of the
        // numbers, so names can serve unchanged as the expected result at the end.
        std::snprintf(buf, sizeof buf, "N%05d", i);
        names.emplace_back(buf);
    }
    for (const std::string& n : names) declare(c.symbols.global, n);
    for (const std::string& n : names) {
        std::string lower = n;
        // Looking up "n00042" for a Symbol declared as "N00042" tests the case-insensitive path
        // for each of the names.
        lower[0] = 'n';
        Symbol* s = find_symbol(c, c.symbols.global, lower);
        ASSERT_NE(s, nullptr) << n;
        ASSERT_EQ(s->name, n);
    }
    EXPECT_EQ(name_order(c.symbols.global), names);
}

// The index hashes a name with bit 5 of each byte cleared, eight bytes at a time: names of
// every length around the load widths are found in either case, names that differ only in
// that bit outside the letters stay apart, and a table emptied over and over finds only the
// names of its current round.
TEST_F(SymbolTableTest, IndexTellsNamesApartAcrossLoadWidthsAndEmptyings) {
    // The table's own find is used below, so no built-in name can answer in place of a missing
    // Symbol.
    SymbolTable& t = c.symbols.local;
    std::vector<std::string> names;
    for (std::size_t n = 1; n <= 25; ++n) {
        std::string name = "_";  // no built-in's name begins with "_"
        // The letters depend on both position and length, so a longer name is not simply a shorter
        // one with more letters added.
        for (std::size_t i = 1; i < n; ++i) name += static_cast<char>('a' + (i * 7 + n) % 26);
        names.push_back(name);
        // This name and the next three replace the last byte. They form two pairs, 0x5F with 0x7F
        // and 0x31 with 0x11, that become equal once bit 5 is cleared, so only the full comparison
        // can tell them apart.
        names.push_back(name.substr(0, n - 1) + "_");     // 0x5F
        names.push_back(name.substr(0, n - 1) + "\x7F");  // 0x5F once bit 5 is cleared
        names.push_back(name.substr(0, n - 1) + "1");     // 0x31
        names.push_back(name.substr(0, n - 1) + "\x11");  // 0x31 once bit 5 is cleared
    }
    std::sort(names.begin(), names.end());
    // For length 1 the plain name and the variant ending in "_" are both "_". Declaring it twice
    // would be fatal, so the duplicate is removed, which leaves 124 of the 125 names.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (int round = 0; round < 200; ++round) {
        // Even rounds use the names as they are and odd rounds add an "X", so the names of one
        // round are never those of the round before.
        const std::string suffix = round % 2 == 0 ? "" : "X";
        for (const std::string& n : names) declare(t, n + suffix);
        for (const std::string& n : names) {
            std::string upper = n + suffix;
            // Only letters change here; the bytes 0x7F and 0x11 must still be found as they are.
            for (char& ch : upper) ch = ascii_upper(ch);
            const Symbol* s = t.find(upper);
            ASSERT_NE(s, nullptr) << upper << " round " << round;
            ASSERT_EQ(s->name, n + suffix);
            // This asks for the form used in the neighbouring rounds. An entry that survived the
            // emptying would be found here.
            ASSERT_EQ(t.find(n + (round % 2 == 0 ? "X" : "")), nullptr) << n << " round " << round;
        }
        // The count shows that no two names were taken for one Symbol.
        ASSERT_EQ(t.in_order.size(), names.size());
        t.clear();
        // Checked at once after the emptying, before new declarations could overwrite an old
        // entry.
        ASSERT_EQ(t.find(names.front() + suffix), nullptr);
    }
    EXPECT_TRUE(output().empty());
}

// A heading's spelling is compared with the Symbol's byte for byte, case included, in loads
// of two, four or eight bytes chosen by the length: a difference in any one byte counts.
TEST(SymbolNames, SameSpellingComparesEveryByteOfEveryLength) {
    // Lengths 0 to 20 cover the empty name and the lengths below, at and above each of the load
    // widths.
    for (std::size_t n = 0; n <= 20; ++n) {
        std::string name;
        for (std::size_t i = 0; i < n; ++i) name += static_cast<char>('a' + (i * 5 + n) % 26);
        // The copy has its own storage, so equality has to come from the bytes and not from the
        // address.
        EXPECT_TRUE(SymbolIndex::same_spelling(name, std::string(name))) << name;
        EXPECT_FALSE(SymbolIndex::same_spelling(name, name + "a")) << name;
        for (std::size_t i = 0; i < n; ++i) {
            std::string other = name;
            // All the letters are lower case, so this changes exactly one byte, and by a single
            // bit.
            other[i] = ascii_upper(other[i]);
            EXPECT_FALSE(SymbolIndex::same_spelling(name, other)) << name << " at " << i;
        }
    }
}

// An emptied table makes its next Symbols in the storage of the old ones: over several
// blocks of it, every new Symbol starts from the defaults and nothing of an old one is found.
TEST_F(SymbolTableTest, SymbolsMadeAfterTheTableIsEmptiedStartFresh) {
    SymbolTable& t = c.symbols.local;
    // The first round fills the table and the second one reuses its storage. The checks on a new
    // Symbol say the most in the second round.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 300; ++i) {
            Symbol* s = declare(t, "v" + std::to_string(round) + "_" + std::to_string(i), SourcePos{3, 7, 0});
            // These checks come before the assignments below, while the Symbol is still as
            // declare_symbol left it.
            ASSERT_EQ(s->kind, kKindNone);
            ASSERT_EQ(s->type, kTypeNone);
            ASSERT_EQ(s->flags, 0);
            ASSERT_EQ(s->address, -1);
            ASSERT_EQ(s->value, 0);
            ASSERT_EQ(s->parent, nullptr);
            ASSERT_TRUE(s->text.empty() && s->params.empty() && !s->members);
            // From here on each field checked above is given a value other than its default, so
            // anything that outlived the emptying would fail a check in the next round.
            s->kind = kKindVariable;
            s->type = kTypeRecord;
            s->flags = SYM_REFERENCED | SYM_DEFINED;
            s->address = 40;
            s->value = 9;
            // A pointer to the Symbol itself: harmless in this test, but easy to notice if the
            // next Symbol in the same storage still had it.
            s->parent = s;
            // Forty characters do not fit in the space that common libraries keep inside the
            // string object, so the text has storage of its own to be released.
            s->text = std::string(40, 't');
            // The pairs belong to c.symbols.param_lists. The Symbol holds only a span on them,
            // unlike members, which it owns.
            const std::span<ParamPair> list = c.symbols.param_lists.allocate(3);
            std::fill(list.begin(), list.end(), ParamPair{kTypeInteger, 1});
            s->params = list;
            s->members = std::make_unique<SymbolTable>();
            declare(*s->members, "m");
        }
        ASSERT_EQ(t.in_order.size(), 300u);
        EXPECT_EQ(t.in_order[299]->name, "v" + std::to_string(round) + "_299");
        t.clear();
        EXPECT_TRUE(t.empty());
        // Declared only in the first round: gone after the first emptying, and still not found
        // after the second.
        EXPECT_EQ(t.find("v0_5"), nullptr);
    }
}

// Lists of every length, a longer one than a block among them, each keep their pairs while
// the others are stored.
TEST_F(SymbolTableTest, ParameterListsKeepTheirPairsAcrossBlocks) {
    std::vector<std::span<ParamPair>> lists;
    for (int i = 0; i < 400; ++i) {
        // The lengths run from 0 to 8 in turn, so empty lists are included; list 200 alone has
        // 2000 pairs.
        const std::size_t count = i == 200 ? 2000 : static_cast<std::size_t>(i % 9);
        const std::span<ParamPair> list = c.symbols.param_lists.allocate(count);
        ASSERT_EQ(list.size(), count);
        // Each pair holds the number of its list and its place in it, so a pair overwritten by
        // another list can be recognised.
        for (std::size_t k = 0; k < count; ++k) list[k] = ParamPair{i, static_cast<std::int32_t>(k)};
        lists.push_back(list);
    }
    // The check waits until every list is stored, because an overlap or a moved block would damage
    // only the earlier ones.
    for (int i = 0; i < 400; ++i)
        for (std::size_t k = 0; k < lists[static_cast<std::size_t>(i)].size(); ++k)
            ASSERT_EQ(lists[static_cast<std::size_t>(i)][k], (ParamPair{i, static_cast<std::int32_t>(k)})) << i << " " << k;
}

TEST_F(SymbolTableTest, LocalIsFoundBeforeGlobalUntilItsScopeCloses) {
    Symbol* g = declare(c.symbols.global, "x");
    g->flags = SYM_CONSTANT;
    // The same name may stand in both tables: a duplicate is looked for only in the table that is
    // declared into.
    Symbol* l = local("X", kKindVariable, SYM_REFERENCED | SYM_DEFINED, 1);
    EXPECT_EQ(lookup_symbol(c, "x"), l);
    // The argument false closes the local scope. It empties the local table together with its
    // index and leaves the global one alone.
    close_scope(c, false);
    EXPECT_TRUE(c.symbols.local.empty());
    EXPECT_TRUE(c.symbols.local.by_name.size() == 0);
    // The global Symbol was hidden and not replaced, so the same pointer comes back.
    EXPECT_EQ(lookup_symbol(c, "x"), g);
    EXPECT_EQ(lookup_symbol(c, "y"), nullptr);
}

TEST_F(SymbolTableTest, LookupsMarkReferencedOnlyWhileMarkingIsOn) {
    Symbol* s = declare(c.symbols.global, "v");
    // Marking affects only the flag; the lookup itself finds the Symbol either way.
    c.symbols.reference_marking = false;
    EXPECT_EQ(lookup_symbol(c, "V"), s);
    EXPECT_EQ(s->flags & SYM_REFERENCED, 0);
    c.symbols.reference_marking = true;
    EXPECT_EQ(lookup_symbol(c, "V"), s);
    EXPECT_EQ(s->flags & SYM_REFERENCED, SYM_REFERENCED);
}

TEST_F(SymbolTableTest, QualifiedNameJoinsTheParentChain) {
    Symbol* regs = declare(c.symbols.global, "Regs");
    regs->type = kTypeRecord;
    regs->members = std::make_unique<SymbolTable>();
    Symbol* ax = declare(*regs->members, "ax");
    // declare_symbol leaves parent null, so the link that qualified_name follows has to be set by
    // hand.
    ax->parent = regs;
    EXPECT_EQ(qualified_name(*ax), "Regs.ax");
    EXPECT_EQ(qualified_name(*regs), "Regs");
}

// A short name taken from the token is copied as a fixed run of the token's buffer and then
// cut: what an earlier, longer token left in the buffer never reaches the Symbol.
TEST_F(SymbolTableTest, NameFromTheTokenKeepsExactlyItsBytes) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    std::vector<std::string> names;
    // Each name is one byte shorter than the one before, from 20 down to 1, so there is always a
    // longer predecessor whose bytes could be left over.
    for (std::size_t n = 20; n >= 1; --n) names.push_back("Q" + letters.substr(0, n - 1));
    // Now the lengths grow from 1 to 20. The first letter R keeps these names apart from the Q
    // names, which stand in the same table. For n = 1 the substring starts at the end of the text
    // and is empty.
    for (std::size_t n = 1; n <= 20; ++n) names.push_back("R" + letters.substr(26 - n + 1));
    for (const std::string& name : names) {
        set_token(tok::Identifier, name, 1, 1);
        const Symbol* s = declare_current(c, kDeclareGlobal);
        ASSERT_EQ(s->name, name);
        ASSERT_EQ(s->name.size(), name.size());
    }
    EXPECT_TRUE(output().empty());
}

TEST_F(SymbolTableTest, CurrentTokenIsDeclaredInTheTableItsFlagsChoose) {
    set_token(tok::Identifier, "counter", 4, 9);
    // Flags 0 choose the local table and kDeclareGlobal the global one. The second declaration is
    // no duplicate, although both use the same token.
    Symbol* l = declare_current(c, 0);
    EXPECT_EQ(find_symbol(c, c.symbols.local, "COUNTER"), l);
    EXPECT_EQ(l->line, 4);
    EXPECT_EQ(l->column, 9);
    Symbol* g = declare_current(c, kDeclareGlobal);
    EXPECT_NE(g, l);
    EXPECT_EQ(find_symbol(c, c.symbols.global, "counter"), g);
    EXPECT_EQ(g->global, 1);
}

TEST_F(SymbolTableTest, DeclaringAReservedWordIsFatal342) {
    // The token has the code of the keyword and not tok::Identifier.
    set_token(tok::Proc, "proc", 2, 11);
    EXPECT_THROW(declare_current(c, 0), FatalStop);
    EXPECT_EQ(output(), "Error   2342  (2,11)     Reserved keyword 'proc'\n");
    // The name is refused before a Symbol is made, so nothing has to be taken back.
    EXPECT_TRUE(c.symbols.local.empty());
}

// The end-of-scope report: one line per Symbol that deserves one, in declaration order,
// a record's members right after the record.
TEST_F(SymbolTableTest, ClosingAScopeReportsInDeclarationOrder) {
    local("unused", kKindVariable, 0, 2);
    // A constant is left out of the report even when nothing refers to it.
    local("k", kKindVariable, SYM_CONSTANT, 3);
    Symbol* r = local("r", kKindVariable, 0, 4);
    r->type = kTypeRecord;
    r->members = std::make_unique<SymbolTable>();
    for (std::string_view m : {"flags", "ax", "bx"}) {
        Symbol* member = declare(*r->members, m, SourcePos{5, 4, 0});
        member->kind = kKindVariable;
        member->type = kTypeInteger;
        // The report needs this link to print the member as "r.bx".
        member->parent = r;
        member->flags = 0x1E;
    }
    // Members stand in declaration order, so index 2 is bx. It is the only member of the three
    // that the report mentions.
    r->members->in_order[2]->flags = 0;  // bx: as if never made referenced
    local("assigned", kKindVariable, SYM_DEFINED | SYM_PLACED, 5);
    local("readonly", kKindVariable, SYM_REFERENCED, 6);
    local("both", kKindVariable, SYM_REFERENCED | SYM_DEFINED, 7);
    // The flags are the same as those of 'assigned', but a label gets note 1 where a variable gets
    // note 2: the kind decides which text applies.
    local("again", kKindLabel, SYM_DEFINED | SYM_PLACED, 8);

    close_scope(c, false);
    EXPECT_EQ(output(),
              "Note    0001  (2,5)      'unused' declared but never used\n"
              "Note    0001  (4,5)      'r' declared but never used\n"
              "Note    0001  (4,5)      'r.bx' declared but never used\n"
              "Note    0002  (5,5)      'assigned' is assigned a value but never used\n"
              "Error   2224  (6,5)      'readonly' declared but not defined\n"
              "Note    0001  (8,5)      'again' declared but never used\n");
    // Only 'readonly', which is used but never given a value, counts as an error. The notes do not
    // add to the count.
    EXPECT_EQ(c.diag.error_count, 1);
    EXPECT_EQ(c.diag.highest_severity, 2);
    EXPECT_TRUE(c.symbols.local.empty());
}

TEST_F(SymbolTableTest, SilencedNotesAndForwardHeadingsSayNothing) {
    // Switches off note 1 alone, so 'unused' goes unmentioned while note 2 about 'assigned' still
    // appears.
    c.diag.switch_on[static_cast<std::size_t>(warning_switch_index(1))] = false;
    local("unused", kKindVariable, 0, 2);
    local("assigned", kKindVariable, SYM_DEFINED, 3);
    close_scope(c, false);
    EXPECT_EQ(output(), "Note    0002  (3,5)      'assigned' is assigned a value but never used\n");

    // Removes the first report, since output() returns everything captured so far.
    captured.clear();
    c.symbols.reading_forward = true;
    // The same state as 'readonly' in the test above, which gives error 2224. While a forward
    // heading is read, it is not reported.
    local("param", kKindVariable, SYM_REFERENCED, 2);
    close_scope(c, false);
    EXPECT_EQ(output(), "");
    // Saying nothing does not keep the Symbols: the scope is emptied all the same.
    EXPECT_TRUE(c.symbols.local.empty());
}

TEST_F(SymbolTableTest, ClosingTheGlobalScopeKeepsItsSymbols) {
    Symbol* g = declare(c.symbols.global, "Later", SourcePos{3, 9, 0});
    g->kind = kKindProcedure;
    g->flags = SYM_REFERENCED;  // called after a forward declaration, never defined
    // The argument true selects the global scope, which is reported like a local one but not
    // emptied.
    close_scope(c, true);
    EXPECT_EQ(output(), "Error   2224  (9,3)      'Later' declared but not defined\n");
    EXPECT_EQ(find_symbol(c, c.symbols.global, "later"), g);
}

TEST_F(SymbolTableTest, PredefinedNamesArePresentAndNeverReported) {
    init_predefined(c);
    // Otherwise the lookups below could mark the Symbols as referenced, and the exact comparisons
    // of flags would fail.
    c.symbols.reference_marking = false;  // look without touching the flags
    struct Expected {
        const char* name;
        int type;
        std::int32_t value;
    };
    // The spellings differ in case from the declared ones on purpose, as with "false" for "False".
    // The smallest integer is written as a subtraction because 2147483648 does not fit in a 32-bit
    // int.
    const Expected constants[] = {
        {"false", 0x11, 0},       {"OFF", 0x11, 0},         {"on", 0x11, 1},
        {"TRUE", 0x11, 1},        {"maxint", 0x12, 2147483647}, {"MININT", 0x12, -2147483647 - 1},
        {"MaxLineLen", 0x12, 32000}, {"MaxStringLen", 0x12, 255}, {"kc_invoked", 0x12, 1},
        {"EDITOR_VERSION", 0x12, 17664}, {"_ui_macro_", 0x12, 0}, {"INTERNAL_VERSION", 0x12, 12378},
        {"win32", 0x12, 1},       {"Win32Console", 0x12, 1},
    };
    for (const Expected& e : constants) {
        Symbol* s = find_symbol(c, c.symbols.global, e.name);
        ASSERT_NE(s, nullptr) << e.name;
        EXPECT_EQ(s->kind, kKindVariable) << e.name;
        EXPECT_EQ(s->type, e.type) << e.name;
        EXPECT_EQ(s->value, e.value) << e.name;
        EXPECT_EQ(s->flags, 0x1F) << e.name;
        EXPECT_EQ(s->line, 0) << e.name;
    }
    // c.symbols keeps a pointer to this constant, which must be the Symbol in the table and not a
    // copy.
    EXPECT_EQ(c.symbols.ui_macro, find_symbol(c, c.symbols.global, "_UI_MACRO_"));

    struct Special {
        const char* name;
        Symbol* remembered;
        int kind;
        int type;
    };
    // The list reads the pointers in c.symbols, so it can only be built after init_predefined has
    // set them.
    const Special specials[] = {
        {"main", c.symbols.main, 2, 0},
        {"WHENLOADED", c.symbols.when_loaded, 2, 0},
        {"WhenPurged", c.symbols.when_purged, 2, 0},
        {"mainmenu", c.symbols.main_menu, 7, 0x12},
    };
    for (const Special& e : specials) {
        Symbol* s = find_symbol(c, c.symbols.global, e.name);
        ASSERT_NE(s, nullptr) << e.name;
        EXPECT_EQ(s, e.remembered) << e.name;
        EXPECT_EQ(s->kind, e.kind) << e.name;
        EXPECT_EQ(s->type, e.type) << e.name;
        EXPECT_EQ(s->flags, SYM_CONSTANT) << e.name;
        EXPECT_EQ(s->address, -1) << e.name;
    }
    // The table order: the constants, then Main, WhenLoaded, WhenPurged, MainMenu.
    ASSERT_EQ(c.symbols.global.in_order.size(), 18u);
    EXPECT_EQ(c.symbols.global.first()->name, "False");
    EXPECT_EQ(c.symbols.global.in_order[14]->name, "Main");
    EXPECT_EQ(c.symbols.global.last()->name, "MainMenu");

    // None of the predefined names has been used by a program, yet closing the global scope must
    // not report any of them.
    close_scope(c, true);
    EXPECT_EQ(output(), "");
}

TEST_F(SymbolTableTest, CommandLineDefinesBecomeIntegerConstants) {
    init_predefined(c);
    // The predefined names are already in the table, so the test counts only what the defines add.
    std::size_t before = c.symbols.global.in_order.size();
    struct Case {
        const char* text;
        const char* name;
        std::int32_t value;
    };
    // A name without "=" gets 1, while "=" with nothing after it gives 0. The numbers may be
    // hexadecimal, as 0x10 for 16, binary, as 101b for 5, or negative.
    const Case cases[] = {
        {"DEBUG", "debug", 1},
        {"LEVEL=0x10", "LEVEL", 16},
        {"BITS=101b", "bits", 5},
        {"NEG=-3", "neg", -3},
        {"EMPTY=", "empty", 0},
    };
    for (const Case& k : cases) {
        define_option_symbol(c, k.text);
        Symbol* s = find_symbol(c, c.symbols.global, k.name);
        ASSERT_NE(s, nullptr) << k.text;
        EXPECT_EQ(s->value, k.value) << k.text;
        EXPECT_EQ(s->kind, kKindVariable) << k.text;
        EXPECT_EQ(s->type, kTypeInteger) << k.text;
        EXPECT_EQ(s->flags, 0x1F) << k.text;
        EXPECT_EQ(s->file, -1) << k.text;
        EXPECT_EQ(s->line, -1) << k.text;
        EXPECT_EQ(s->column, -1) << k.text;
    }
    EXPECT_EQ(c.symbols.global.in_order.size(), before + 5);
    // Each define is kept as it was written, with "-d" in front and its number not converted.
    EXPECT_EQ(c.options.pass_through,
              (std::vector<std::string>{"-dDEBUG", "-dLEVEL=0x10", "-dBITS=101b", "-dNEG=-3", "-dEMPTY="}));
    EXPECT_EQ(output(), "");
    EXPECT_EQ(c.diag.error_count, 0);
}

TEST_F(SymbolTableTest, CommandLineDefineWithTrailingGarbageIs205AndKeepsThePrefix) {
    define_option_symbol(c, "X=12z");
    // Unlike a reserved name, a bad number does not stop the compilation: the message is given,
    // the error is counted and the Symbol is still made from the digits read, 12.
    EXPECT_EQ(output(), "Error   2205  (0,0)      invalid number\n");
    EXPECT_EQ(c.diag.error_count, 1);
    Symbol* x = find_symbol(c, c.symbols.global, "X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->value, 12);
}

TEST_F(SymbolTableTest, CommandLineDefineOfABuiltinNameIsFatal342WithoutPosition) {
    // init_predefined is not called here, so the refusal does not depend on the global table. The
    // valid number after "=" makes no difference.
    EXPECT_THROW(define_option_symbol(c, "right=3"), FatalStop);
    EXPECT_EQ(output(), "Error   2342  (0,0)      Reserved keyword 'right'\n");
}

TEST_F(SymbolTableTest, LaterCommandLineDefineChangesTheSameSymbol) {
    init_predefined(c);
    define_option_symbol(c, "Mode=2");
    Symbol* first = find_symbol(c, c.symbols.global, "mode");
    define_option_symbol(c, "MODE=7");
    // Pointers taken before the second define stay valid, because the value is changed in place
    // and the first spelling is kept.
    EXPECT_EQ(find_symbol(c, c.symbols.global, "mode"), first);
    EXPECT_EQ(first->value, 7);
    EXPECT_EQ(first->name, "Mode");
    // A predefined constant is redefined the same way.
    define_option_symbol(c, "_UI_MACRO_=1");
    // Reads through the remembered pointer, which shows that the define reached the predefined
    // Symbol and made no second one.
    EXPECT_EQ(c.symbols.ui_macro->value, 1);
    EXPECT_EQ(output(), "");
}

TEST_F(SymbolTableTest, CommandLineDefineNameIsCutTo65Characters) {
    std::string name65(65, 'a');
    for (int i = 0; i < 65; ++i) name65[static_cast<std::size_t>(i)] = static_cast<char>('a' + i % 26);
    // The name before "=" has 68 characters. Its last three are dropped, but the value after "="
    // is still read in full.
    define_option_symbol(c, name65 + "XYZ=9");
    Symbol* s = find_symbol(c, c.symbols.global, name65);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, name65);
    EXPECT_EQ(s->value, 9);
    // Only the define cuts the name. A lookup with all 68 characters finds nothing.
    EXPECT_EQ(find_symbol(c, c.symbols.global, name65 + "XYZ"), nullptr);
    // Exactly 65 characters are kept whole; a name without "=" is cut as well.
    define_option_symbol(c, name65 + "Q");
    // Cutting the 66 characters to 65 gives the same name again, so the existing Symbol changes
    // from 9 to 1, the value of a define without "=".
    EXPECT_EQ(s->value, 1);
    // Without init_predefined the table began empty, so the two defines together have made one
    // Symbol.
    EXPECT_EQ(c.symbols.global.in_order.size(), 1u);
}

}  // namespace
}  // namespace kc32
