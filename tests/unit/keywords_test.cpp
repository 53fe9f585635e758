/*
 * Checks how a word is sorted into reserved word, named constant between underscores, or plain
 * identifier, and that the tables behind this are sound. The words are put directly into the
 * current token, so no source is read and the lexer itself stays out of the test. The keyword
 * table belongs to a Compilation and changes while "defined" is added to it, so the tests also
 * watch its count and size and its independence from other runs.
 */
#include "frontend/keywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "compilation.h"
#include "diagnostics/console.h"
#include "frontend/named_constants.h"
#include "frontend/tokens.h"
#include "platform/ascii_case.h"

namespace kc32 {
namespace {

// init_keywords has to run before the first classify(), since it fills the table that
// classify_word searches.
struct Fixture {
    std::string out;
    Io io;
    Compilation c{io};
    Fixture() {
        io.capture = &out;
        init_keywords(c);
    }
    // Sets the token fields by hand, as if the lexer had just read `word`. The position (3,7)
    // returns in the expected error text.
    int classify(const std::string& word) {
        c.lex.current.text = word;
        c.lex.current.length = static_cast<int>(word.size());
        c.lex.current.value = 12345;  // a stale value that a constant must overwrite
        c.lex.current.line = 3;
        c.lex.current.column = 7;
        int code = classify_word(c);
        flush_console(c);
        return code;
    }
};

// With 66 words in a table of size 64, the size is no limit on the number of entries.
TEST(Keywords, TableHoldsEveryReservedWordWithItsCode) {
    Fixture f;
    EXPECT_EQ(f.c.keywords.table->count, 66u);
    EXPECT_EQ(f.c.keywords.table->size, 64u);
    std::set<int> codes;
    for (const ReservedWord& r : kReservedWords) {
        // insert() reports false for a code already seen, so two words sharing one code fail here.
        EXPECT_TRUE(codes.insert(r.code).second) << r.word;
        std::string upper(r.word);
        // Subtracting 32 is a correct upper-casing only for the letters a to z; a reserved word
        // with a digit or underscore would need another way.
        for (char& ch : upper) ch = static_cast<char>(ch - 32);
        EXPECT_EQ(f.classify(std::string(r.word)), r.code) << r.word;
        EXPECT_EQ(f.classify(upper), r.code) << upper;
    }
    // Reserved words are the codes 5 to 86 the operator tokens leave free.
    for (int code : codes) EXPECT_TRUE(code >= 5 && code <= 86) << code;
    EXPECT_EQ(f.out, "");
}

// `value` matters only with code 94, the code of a named constant. `error` is needed beside it,
// because _OFF_ is a known constant whose value is 0, the same value an unknown one gets.
struct WordCase {
    const char* word;
    int code;
    std::int32_t value;  // checked for code 94 only
    bool error;          // error 203 with reporting on
};

// An underscore at both ends makes a constant, and all other underscores are ignored: _QUI_ET_ and
// __quiet__ both mean "quiet". With one at a single end, as in _QUIET or QUIET_, the word is an
// identifier. An unknown constant keeps code 94.
TEST(Keywords, ClassifyWord) {
    const WordCase cases[] = {
        {"_QUIET_", 94, 1, false},
        {"_quiet_", 94, 1, false},
        {"_Quiet_", 94, 1, false},
        {"_QUI_ET_", 94, 1, false},
        {"__quiet__", 94, 1, false},
        {"_NONINCLUSIVE_", 94, 2, false},
        {"_NON_INCLUSIVE_", 94, 2, false},
        {"_ATEOL_", 94, -1, false},
        {"_KC32_", 94, 1, false},
        {"_COLUMN_", 94, 8, false},
        {"_25LINES_", 94, 1, false},
        {"_EXCLUSIVE_", 94, 536870912, false},
        {"_USEHOMEPATH_", 94, 32768, false},
        {"_OFF_", 94, 0, false},
        {"_NOSUCH_", 94, 0, true},
        {"_UI_MACRO_", 94, 0, true},
        {"_", 94, 0, true},
        {"__", 94, 0, true},
        {"_QUIETX_", 94, 0, true},
        {"MOD", 6, 0, false},
        {"Not", 5, 0, false},
        {"sHl", 12, 0, false},
        {"Integer", 77, 0, false},
        {"protected", 86, 0, false},
        {"defined", 1, 0, false},
        {"_QUIET", 1, 0, false},
        {"QUIET_", 1, 0, false},
        {"whilex", 1, 0, false},
        {"Main", 1, 0, false},
    };
    for (const WordCase& wc : cases) {
        // A fresh Fixture per word, so error_count can be compared with 0 or 1 instead of a
        // running total.
        Fixture f;
        EXPECT_EQ(f.classify(wc.word), wc.code) << wc.word;
        if (wc.code == 94) {
            EXPECT_EQ(f.c.lex.current.value, wc.value) << wc.word;
        }
        // Error 203 at the token's position, naming the word as written.
        std::string expected_line = std::string("Error   2203  (3,7)      Unknown keyword '") + wc.word + "'\n";
        // Comparing with wc.error checks both ways: the message must appear for unknown constants
        // and be absent for all other words.
        EXPECT_EQ(f.out.find(expected_line) != std::string::npos, wc.error) << wc.word << ": " << f.out;
        EXPECT_EQ(f.c.diag.error_count, wc.error ? 1 : 0) << wc.word;

        // With reporting off an unknown constant is silently 0; nothing else changes.
        Fixture quiet;
        quiet.c.lex.reporting = false;
        EXPECT_EQ(quiet.classify(wc.word), wc.code) << wc.word;
        if (wc.code == 94) {
            EXPECT_EQ(quiet.c.lex.current.value, wc.value) << wc.word;
        }
        EXPECT_EQ(quiet.out, "") << wc.word;
        EXPECT_EQ(quiet.c.diag.error_count, 0);
    }
}

// Every reserved word with one byte changed (another letter, either case, a digit, "_", and
// bytes one bit away from a letter) is classified as a plain comparison without regard to case
// over the table says: reserved exactly when it spells a reserved word.
TEST(Keywords, OneByteChangesAgreeWithAPlainComparison) {
    Fixture f;
    // The yardstick: a linear search with equal_no_case, slow but simple. It also covers a changed
    // word that happens to spell another reserved word, which then has that word's code.
    const auto reference = [](const std::string& word) {
        if (equal_no_case(word, "defined")) return static_cast<int>(tok::Identifier);  // outside #if
        for (const ReservedWord& r : kReservedWords)
            if (equal_no_case(r.word, word)) return r.code;
        return static_cast<int>(tok::Identifier);
    };
    for (const ReservedWord& r : kReservedWords) {
        for (std::size_t i = 0; i < r.word.size(); ++i) {
            const char ch = r.word[i];
            // The next letter of the alphabet, with z wrapping round to a.
            const char next = static_cast<char>('a' + (ch - 'a' + 1) % 26);
            // `ch - 32` is the same letter in upper case, so that word must remain reserved. `ch ^
            // 0x40` turns 'a' into '!', and '@' and '[' are the neighbours of 'A' and 'Z'; they
            // catch case folding that reaches past the letters.
            for (char other : {next, static_cast<char>(next - 32), static_cast<char>(ch - 32), '0', '9', '_',
                               static_cast<char>(ch ^ 0x40), '@', '['}) {
                std::string word(r.word);
                word[i] = other;
                EXPECT_EQ(f.classify(word), reference(word)) << word;
            }
        }
    }
    EXPECT_EQ(f.out, "");
}

// The word has 1002 characters, far longer than a real constant. It must end as an unknown
// constant, with the stale value replaced by 0.
TEST(Keywords, OverlongConstantNameIsUnknownNotOverrun) {
    Fixture f;
    f.c.lex.reporting = false;
    std::string word = "_" + std::string(1000, 'q') + "_";
    EXPECT_EQ(f.classify(word), 94);
    EXPECT_EQ(f.c.lex.current.value, 0);
}

// "defined" has code 87, just past the codes of the permanent words, and exists only between
// add_defined and remove_defined. The two calls belong in pairs; afterwards the word is an
// identifier again.
TEST(Keywords, DefinedIsReservedOnlyWhileAdded) {
    Fixture f;
    EXPECT_EQ(f.classify("defined"), 1);
    add_defined(f.c);
    EXPECT_EQ(f.classify("defined"), 87);
    EXPECT_EQ(f.classify("DEFINED"), 87);
    EXPECT_EQ(f.c.keywords.table->count, 67u);
    remove_defined(f.c);
    EXPECT_EQ(f.classify("defined"), 1);
    EXPECT_EQ(f.c.keywords.table->count, 66u);
    // Many #if expressions in one run leave the table as it was.
    for (int i = 0; i < 500; ++i) {
        // Repeating the pair would expose an entry left behind or a table that grows a little each
        // time.
        add_defined(f.c);
        remove_defined(f.c);
    }
    EXPECT_EQ(f.c.keywords.table->count, 66u);
    EXPECT_EQ(f.c.keywords.table->size, 64u);
    // An ordinary word must still be found after all the adding and removing.
    EXPECT_EQ(f.classify("while"), 55);
}

// Names are stored in lower case and without underscores, the form in which _NON_INCLUSIVE_ and
// _NONINCLUSIVE_ become the same name. An entry written any other way would break that form.
TEST(Keywords, NamedConstantTableIsWellFormed) {
    ASSERT_EQ(kNamedConstants.size(), 409u);
    std::set<std::string> names;
    for (const NamedConstant& k : kNamedConstants) {
        std::string name(k.name);
        // The length is stored beside the name, so an edited name needs its length changed too.
        EXPECT_EQ(k.length, name.size()) << name;
        EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
        for (char ch : name) EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) << name;
    }
    // Spot checks of the order: first, a few in between, last.
    auto expect_at = [](std::size_t i, const char* name, std::int32_t value) {
        // Positions are part of what is checked: inserting a constant in the middle shifts the
        // later ones and breaks these checks.
        EXPECT_STREQ(kNamedConstants[i].name, name) << i;
        EXPECT_EQ(kNamedConstants[i].value, value) << name;
    };
    expect_at(0, "quiet", 1);
    expect_at(1, "overwrite", 2);
    expect_at(9, "off", 0);
    expect_at(10, "on", 1);
    expect_at(40, "ateol", -1);
    expect_at(41, "beyondeol", -2);
    expect_at(408, "usehomepath", 32768);
    expect_at(407, "driverbmpfontall", 4);
    // The lookup ignores case and returns a pointer to the table entry itself, not to a copy.
    EXPECT_EQ(find_named_constant("KC32"), &kNamedConstants[288]);
    EXPECT_EQ(find_named_constant(""), nullptr);
}

// Both tables are alive at once, and "defined" is added to the first alone; a shared table would
// make the second return 87 as well.
TEST(Keywords, RunsDoNotShareTheTable) {
    // Each Compilation owns its table: changes in one never show in another.
    Fixture a;
    Fixture b;
    add_defined(a.c);
    EXPECT_EQ(a.classify("defined"), 87);
    EXPECT_EQ(b.classify("defined"), 1);
    EXPECT_NE(a.c.keywords.table.get(), b.c.keywords.table.get());
}

}  // namespace
}  // namespace kc32
