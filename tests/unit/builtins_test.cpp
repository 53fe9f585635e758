/*
 * Checks the table of built-in commands and the lookup that finds its records by name. The
 * catalogue tests read BUILTINS directly and compare its order, totals, instruction numbers and
 * parameter lists with fixed expectations, so a changed entry usually means a changed number here
 * as well. The lookup tests then go through find_builtin and declare_symbol, with system mode
 * deciding whether internal entries are visible. The last tests run the same name index on two
 * small tables of their own, where the expected positions can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include <cctype>

#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/run.h"
#include "symbols/builtin_table.h"
#include "symbols/builtins.h"
#include "symbols/catalogue_index.h"

namespace kc32 {
namespace {

// Scans the table for the exact spelling instead of calling find_builtin, so the catalogue tests
// do not depend on the lookup. A missing name marks the test as failed and yields the first
// record, which keeps the reference valid while the test goes on.
const BuiltinCommand& entry(std::string_view name) {
    for (const BuiltinCommand& b : BUILTINS)
        if (b.name == name) return b;
    ADD_FAILURE() << "no catalogue entry " << name;
    return BUILTINS[0];
}

// Takes a plain function pointer, so the lambdas passed to it must not capture anything.
int count_if_builtin(bool (*pred)(const BuiltinCommand&)) {
    int n = 0;
    for (const BuiltinCommand& b : BUILTINS) n += pred(b) ? 1 : 0;
    return n;
}

TEST(BuiltinCatalogue, SortedByNameWithoutRegardToCase) {
    // A fatal check, because the totals and neighbour relations tested elsewhere in this suite
    // assume this size. Adding or removing an entry means updating it together with the counts by
    // result type.
    ASSERT_EQ(BUILTINS.size(), 783u);
    EXPECT_EQ(BUILTINS.front().name, "AbandonEditor");
    EXPECT_EQ(BUILTINS.back().name, "ZoomWindow");
    // Comparing neighbours is enough to prove the whole order. The comparison is strict, so two
    // names that the order treats as equal fail too.
    for (std::size_t i = 0; i + 1 < BUILTINS.size(); ++i)
        EXPECT_LT(catalogue_name_order(BUILTINS[i].name, BUILTINS[i + 1].name), 0)
            << BUILTINS[i].name << " / " << BUILTINS[i + 1].name;
    for (const BuiltinCommand& b : BUILTINS) {
        EXPECT_FALSE(b.name.empty());
        EXPECT_LE(b.name.size(), 30u) << b.name;
        // Names with a leading underscore stay free for declarations: the lookup tests below
        // expect "_Right" to find no record and to be declarable.
        EXPECT_NE(b.name[0], '_') << b.name;
    }
    // A prefix sorts before its extensions; "+" and digits sort before letters.
    EXPECT_LT(catalogue_name_order("AbandonFile", "AbandonFile+"), 0);
    // This order is what puts a variant such as "AbandonFile+" directly behind its base record,
    // where with_arguments_variant is expected to find it.
    EXPECT_LT(catalogue_name_order("Find+", "FindFileClose"), 0);
    EXPECT_LT(catalogue_name_order("isAutoLoaded", "isAutoLoaded2"), 0);
}

TEST(BuiltinCatalogue, CatalogueWideCounts) {
    // The five result types add up to the whole table: 146 + 318 + 241 + 77 + 1 = 783. An entry
    // with another result type would therefore upset one of these totals.
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return b.result == kTypeNone; }), 146);
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return b.result == kTypeBool; }), 318);
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return b.result == kTypeInteger; }), 241);
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return b.result == kTypeString; }), 77);
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return b.result == kTypeChar; }), 1);
    EXPECT_EQ(entry("GetDrive").result, kTypeChar);
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return b.optional == 0; }), 632);
    // The same 65 is expected again below, as the number of internal entries that the lookup hides
    // outside system mode.
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return b.internal == 1; }), 65);
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return (b.form & FORM_MASK) == FORM_NO_ARGS; }), 64);
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return (b.form & FORM_COUNTED) != 0; }), 31);
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return b.hint != nullptr; }), 14);
    // Opcode 0: NoOp, the 14 unsupported entries, the eight configuration forms and Format.
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return b.opcode == 0; }), 24);
    // With 24 entries at 0 and one at -1, the other 758 carry an instruction number of their own,
    // which the next test requires to be unique.
    EXPECT_EQ(count_if_builtin([](const BuiltinCommand& b) { return b.opcode == -1; }), 1);
    EXPECT_EQ(entry("Addr").opcode, -1);
    EXPECT_EQ(entry("SetSystemInfo").optional, 6);
}

TEST(BuiltinCatalogue, OpcodesAreUniqueAndEncodable) {
    std::set<int> seen;
    for (const BuiltinCommand& b : BUILTINS) {
        // 0 and -1 are markers and not instruction numbers. 0 is shared by 24 entries, so it must
        // stay out of the uniqueness check.
        if (b.opcode == 0 || b.opcode == -1) continue;
        // Two separate ranges are accepted, so a number from 107 to 255 fails even if no other
        // entry uses it.
        EXPECT_TRUE((b.opcode >= 1 && b.opcode <= 106) || (b.opcode >= 256 && b.opcode <= 1402))
            << b.name << " " << b.opcode;
        // insert returns false in its second member when the number is already in the set, which
        // exposes a duplicate at its second use.
        EXPECT_TRUE(seen.insert(b.opcode).second) << b.name << " reuses " << b.opcode;
    }
    // Opcode 0 only where no instruction of the command's own is needed.
    for (const BuiltinCommand& b : BUILTINS) {
        if (b.opcode != 0) continue;
        int form = b.form & FORM_MASK;
        // The range test relies on the form constants from FORM_QUERY to FORM_TOGGLE_INT being
        // consecutive. Format is named apart because it shares its form, FORM_ITEM_LIST, with
        // Message and Write, which do have instruction numbers.
        bool own_compiler = (form >= FORM_QUERY && form <= FORM_TOGGLE_INT) || b.name == "Format";
        EXPECT_TRUE(b.name == "NoOp" || b.hint != nullptr || own_compiler) << b.name;
    }
    for (const BuiltinCommand& b : BUILTINS) {
        // The reverse of the rule above: an entry with a hint may not carry an instruction number.
        if (b.hint != nullptr) {
            EXPECT_EQ(b.opcode, 0) << b.name;
        }
    }
}

TEST(BuiltinCatalogue, InstructionNumbersFixedElsewhere) {
    // A command and its variant need not have neighbouring numbers: Lower is 48 and Lower+ is 803.
    const std::pair<std::string_view, int> named[] = {
        {"Write", 274},    {"WriteLine", 275}, {"Message", 335}, {"Str", 780},
        {"KeyName", 833},  {"ChrSet", 854},    {"SubStr", 774},  {"Val", 778},
        {"GetText", 784},  {"MenuStr", 785},   {"Lower", 48},    {"Lower+", 803},
        {"Right", 2},      {"AbandonEditor", 291},
    };
    for (auto [name, opcode] : named) EXPECT_EQ(entry(name).opcode, opcode) << name;
    // Numbers the compiler emits for other purposes: the item-list steps, the numbered
    // configuration commands and the commands behind configuration variables.
    const int others[] = {787, 788, 799, 800, 768, 769, 770, 771, 772,
                          514, 515, 525, 526, 796, 797, 940, 575, 950, 951, 936, 937, 448, 449,
                          395, 396, 865, 878, 549, 550, 551, 552, 316, 317, 555, 556, 364, 365,
                          306, 307, 941, 938, 939, 311, 312, 327, 328};
    // The uniqueness test cannot notice a clash with these numbers, since no entry holds them. A
    // new command that took 787, for example, would pass there and fail here.
    for (int op : others)
        for (const BuiltinCommand& b : BUILTINS) EXPECT_NE(b.opcode, op) << b.name;
    // The numbered configuration commands carry 0 and compile their own instruction.
    for (std::string_view name : {"QueryInt", "QueryStr", "SetInt", "SetStr", "ToggleInt"}) {
        EXPECT_EQ(entry(name).opcode, 0) << name;
        EXPECT_EQ(entry(name).internal, 1) << name;
    }
}

TEST(BuiltinCatalogue, FormsAndParameterLists) {
    // The complete sets of type and mode values accepted in parameter lists. A parameter with a
    // new value needs it added here, and if it can be left out, its type must also suit the test
    // of omittable parameters below.
    const std::set<int> types = {0x12, 0x24, 0x28, 0x428, 0xC12, 0xC28, 0x800, 0x100,
                                 0x42, 0x3000, 0x4000, 0x5000, 0x5C12, 0x6000, 0x7000};
    const std::set<int> modes = {1, 2, 3, 4, 5, 7, 8, 11, 12, 16, 0x40FF, 0x4020, 0x8003};
    for (std::size_t i = 0; i < BUILTINS.size(); ++i) {
        const BuiltinCommand& b = BUILTINS[i];
        int n = param_count(b.params);
        if (b.params) {
            EXPECT_GE(n, 1) << b.name;
            EXPECT_LE(n, 7) << b.name;
            // Element 0 of a list is not a parameter: its mode is 0, and the parameters themselves
            // stand at 1 to n.
            EXPECT_EQ(b.params[0].mode, 0) << b.name;
            for (int k = 1; k <= n; ++k) {
                EXPECT_TRUE(types.count(b.params[k].type)) << b.name << " type " << b.params[k].type;
                EXPECT_TRUE(modes.count(b.params[k].mode)) << b.name << " mode " << b.params[k].mode;
            }
        }
        EXPECT_LE(b.optional, n) << b.name;
        int form = b.form & FORM_MASK;
        if (form == FORM_NO_ARGS) {
            EXPECT_EQ(b.params, nullptr) << b.name;
            // Fatal, because the variant is looked for in the following record and the last entry
            // has none.
            ASSERT_LT(i + 1, BUILTINS.size());
            const BuiltinCommand& v = with_arguments_variant(b);
            // Compares addresses, so the variant must be the very next record and not merely one
            // with the right name.
            EXPECT_EQ(&v, &BUILTINS[i + 1]);
            if (b.name == "isAutoLoaded") {
                EXPECT_EQ(v.name, "isAutoLoaded2");
            } else {
                EXPECT_EQ(v.name, std::string(b.name) + "+");
            }
            EXPECT_NE(v.params, nullptr) << v.name;
        }
        // The other direction: each name ending in "+" must follow a record without arguments.
        // Reading i - 1 is possible because the first entry is AbandonEditor, which does not end
        // in "+".
        if (b.name.back() == '+') {
            EXPECT_EQ(BUILTINS[i - 1].form & FORM_MASK, FORM_NO_ARGS) << b.name;
            EXPECT_NE(b.params, nullptr) << b.name;
        }
        if (b.form & FORM_COUNTED) {
            EXPECT_EQ(b.params, nullptr) << b.name;
        }
        // Depends on the order of the form constants: FORM_QUERY and anything above it has no
        // parameter list.
        if (form >= FORM_QUERY) {
            EXPECT_EQ(b.params, nullptr) << b.name;
        }
        // A maximum length belongs to string results alone; for other results the field must be 0.
        if (b.result == kTypeString) {
            EXPECT_GT(b.strlen, 0) << b.name;
        } else {
            EXPECT_EQ(b.strlen, 0) << b.name;
        }
    }
    // The forms are compared without FORM_MASK, so these entries may not have extra flag bits set
    // either.
    for (std::string_view name : {"Format", "Message", "Warn", "Write", "WriteLine"})
        EXPECT_EQ(entry(name).form, FORM_ITEM_LIST) << name;
    EXPECT_EQ(entry("Query").form, FORM_QUERY);
    EXPECT_EQ(entry("Toggle").form, FORM_TOGGLE);
    EXPECT_EQ(entry("Set").form, FORM_SET);
    EXPECT_EQ(entry("ToggleInt").form, FORM_TOGGLE_INT);
    const std::pair<std::string_view, int> lengths[] = {
        {"ChrSet", 32},     {"Str", 32},        {"DecodeDTA", 80}, {"DecodePickBuffer", 80},
        {"VersionStr", 18}, {"FFSizeStr", 15},  {"PBSizeStr", 15}, {"FFDateStr", 12},
        {"FFTimeStr", 12},  {"GetDateStr", 12}, {"GetTimeStr", 12}, {"PBDateStr", 12},
        {"PBTimeStr", 12},  {"SubStr", 255},    {"Format", 255},
    };
    for (auto [name, len] : lengths) EXPECT_EQ(entry(name).strlen, len) << name;
}

// A left-out argument is replaced by a default value (0, -1, an empty string or a null
// reference), so only parameters that can take one may be omitted: values, procedures, and
// string variables passed without their maximum length ("strref" skips it when omitted).
TEST(BuiltinCatalogue, OmittableParametersHaveDefaults) {
    for (const BuiltinCommand& b : BUILTINS) {
        int n = param_count(b.params);
        // Arguments can be left out only from the end, so the loop covers the last b.optional
        // parameters. StrFind has 5 parameters with 3 optional, so 3, 4 and 5 are checked. With
        // none optional the loop starts at n + 1 and does nothing.
        for (int k = n - b.optional + 1; k <= n; ++k) {
            ParamPair p = b.params[k];
            bool value = p.type == 0x12 || p.type == 0x24 || p.type == 0x28 || p.type == 0xC12 ||
                         p.type == 0x42;
            // A string variable qualifies in mode 12 only. Ask has one in mode 16, which is
            // acceptable because it is its second parameter and just the third is optional.
            bool string_ref = p.type == 0xC28 && p.mode == 12;
            EXPECT_TRUE(value || string_ref) << b.name << " parameter " << k;
        }
    }
}

TEST(BuiltinCatalogue, EntriesGivenInFull) {
    // One expected record. The parameters are listed here from index 0, without the leading
    // element that the catalogue's own lists have.
    struct Full {
        std::string_view name;
        int internal, result, strlen, opcode, form, optional;
        std::vector<ParamPair> params;
    };
    // The samples cover different shapes: variants, an internal entry, optional parameters, the
    // longest list allowed (PopWinOpen with 7) and entries without parameters.
    const Full full[] = {
        {"AbandonFile+", 0, kTypeBool, 0, 346, 0, 0, {{0x12, 4}}},
        {"Ask", 0, kTypeBool, 0, 1058, 0, 1, {{0x28, 8}, {0xC28, 16}, {0x12, 7}}},
        {"GetBookMarkInfo", 0, kTypeBool, 0, 378, 0, 0,
         {{0x28, 0x4020}, {0xC12, 4}, {0xC12, 4}, {0xC12, 4}, {0xC12, 4}, {0xC12, 4}}},
        {"GetData", 1, kTypeString, 255, 891, 0, 0, {{0x6000, 3}, {0x12, 4}}},
        {"HookDisplay", 0, kTypeNone, 0, 821, 0, 0,
         {{0x42, 0x8003}, {0x42, 0x8003}, {0x42, 0x8003}, {0x42, 0x8003}}},
        {"PopWinOpen", 0, kTypeBool, 0, 276, 0, 0,
         {{0x12, 3}, {0x12, 3}, {0x12, 3}, {0x12, 3}, {0x12, 3}, {0x28, 5}, {0x12, 2}}},
        {"SetMenuBar", 0, kTypeInteger, 0, 895, 0, 0, {{0x5C12, 3}}},
        {"StrFind", 0, kTypeInteger, 0, 1135, 0, 3,
         {{0x28, 8}, {0x28, 8}, {0x28, 8}, {0x12, 7}, {0xC12, 7}}},
        {"Str", 0, kTypeString, 32, 780, 0, 1, {{0x12, 4}, {0x12, 3}}},
        {"CurrChar", 0, kTypeInteger, 0, 278, 1, 0, {}},
        {"Right", 0, kTypeBool, 0, 2, 0x40, 0, {}},
        {"Message", 0, kTypeNone, 0, 335, 10, 0, {}},
    };
    for (const Full& f : full) {
        const BuiltinCommand& b = entry(f.name);
        EXPECT_EQ(b.internal, f.internal) << f.name;
        EXPECT_EQ(b.result, f.result) << f.name;
        EXPECT_EQ(b.strlen, f.strlen) << f.name;
        EXPECT_EQ(b.opcode, f.opcode) << f.name;
        EXPECT_EQ(b.form, f.form) << f.name;
        EXPECT_EQ(b.optional, f.optional) << f.name;
        // Fatal, so that the loop below cannot read past the end of a catalogue list shorter than
        // expected.
        ASSERT_EQ(param_count(b.params), static_cast<int>(f.params.size())) << f.name;
        for (std::size_t k = 0; k < f.params.size(); ++k) {
            // The shift by one skips the leading element of the catalogue's list.
            EXPECT_EQ(b.params[k + 1].type, f.params[k].type) << f.name << " " << k;
            EXPECT_EQ(b.params[k + 1].mode, f.params[k].mode) << f.name << " " << k;
        }
        EXPECT_EQ(b.hint, nullptr) << f.name;
    }
    EXPECT_STREQ(entry("FindFirst").hint, "See FindFirstFile() command");
    EXPECT_STREQ(entry("DecodePickBuffer").hint, "See PBName() and related functions");
    EXPECT_STREQ(entry("Intr").hint, "");
    EXPECT_STREQ(entry("AddrPageSize").hint, "");
    EXPECT_EQ(entry("Intr").params[2].type, 0x100);
}

TEST(FindBuiltin, IgnoresCase) {
    const BuiltinCommand* right = find_builtin("Right", false);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->name, "Right");
    // Compares pointers: each spelling must lead to the same record, not to an equal copy.
    EXPECT_EQ(find_builtin("right", false), right);
    EXPECT_EQ(find_builtin("RIGHT", false), right);
    EXPECT_EQ(find_builtin("rIgHt", true), right);
    // Every entry but the variants is found by its own name, upper- or lower-cased.
    for (const BuiltinCommand& b : BUILTINS) {
        // Variants cannot be found by name, as a later test checks. isAutoLoaded2 has no "+" and
        // so stays in the loop.
        if (b.name.back() == '+') continue;
        std::string lower(b.name), upper(b.name);
        // The cast to unsigned char is needed because tolower and toupper are undefined for
        // negative values other than EOF.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // System mode is on so that the internal entries are found as well.
        EXPECT_EQ(find_builtin(lower, true), &b) << b.name;
        EXPECT_EQ(find_builtin(upper, true), &b) << b.name;
    }
}

TEST(FindBuiltin, InternalEntriesOnlyInSystemMode) {
    EXPECT_EQ(find_builtin("Move", false), nullptr);
    // Fatal, since the next line reads through the pointer.
    ASSERT_NE(find_builtin("Move", true), nullptr);
    EXPECT_EQ(find_builtin("move", true)->opcode, 831);
    EXPECT_EQ(find_builtin("QueryInt", false), nullptr);
    EXPECT_NE(find_builtin("QueryInt", true), nullptr);
    int hidden = 0;
    for (const BuiltinCommand& b : BUILTINS)
        if (b.internal && find_builtin(b.name, false) == nullptr) ++hidden;
    // Equal to the number of internal entries in the catalogue, so none of them is visible outside
    // system mode.
    EXPECT_EQ(hidden, 65);
    // Visible entries are found in either mode.
    EXPECT_NE(find_builtin("Query", false), nullptr);
    EXPECT_NE(find_builtin("Message", false), nullptr);
}

TEST(FindBuiltin, NamesThatNeverFindARecord) {
    // Variants are reached only from the record before them.
    EXPECT_EQ(find_builtin("AbandonFile+", true), nullptr);
    EXPECT_EQ(find_builtin("lower+", true), nullptr);
    // isAutoLoaded2 is both the variant of isAutoLoaded and a built-in in its own right.
    const BuiltinCommand* loaded = find_builtin("isAutoLoaded", false);
    ASSERT_NE(loaded, nullptr);
    // Reaching the record through its base and finding it by name must give the same address.
    EXPECT_EQ(&with_arguments_variant(*loaded), find_builtin("ISAUTOLOADED2", false));
    // These names come close to real ones: an added underscore or digit in front, one letter too
    // many or too few, and a name that would sort after the last entry. A lookup that accepted a
    // prefix would find "Righ" or "AbandonFil".
    for (std::string_view name : {"_Right", "_", "_right_", "__Move", "", "1Right", "+",
                                   "Rightx", "Righ", "Zz", "AbandonFil", "NoOps"})
        EXPECT_EQ(find_builtin(name, true), nullptr) << name;
}

TEST(FindBuiltin, CurrentTokenAndSystemModeOfTheCompilation) {
    Io io;
    Compilation c(io);
    // find_builtin_current takes the name from the current token and the mode from the
    // compilation, so the test sets both fields directly and needs no source text.
    c.lex.current.text = "MOVE";
    c.system_mode = true;
    ASSERT_NE(find_builtin_current(c), nullptr);
    EXPECT_EQ(find_builtin_current(c)->name, "Move");
    c.system_mode = false;
    EXPECT_EQ(find_builtin_current(c), nullptr);
    // This overload is given the name but still takes the mode from the compilation, so Move stays
    // hidden.
    EXPECT_EQ(find_builtin(c, "move"), nullptr);
    c.lex.current.text = "substr";
    EXPECT_EQ(find_builtin_current(c)->opcode, 774);
}

// A visible built-in name cannot be declared; an internal one only outside system mode.
TEST(FindBuiltin, ReservesNamesForDeclarations) {
    std::string captured;
    Io io;
    io.capture = &captured;
    Compilation c(io);
    c.options.quiet = true;
    bool existed = false;
    c.system_mode = false;
    // Move is internal and system mode is off, so the name is free. The same name is refused in
    // the second compilation below.
    EXPECT_NE(declare_symbol(c, existed, SourcePos{1, 1, 0}, 0, c.symbols.local, "Move"), nullptr);
    EXPECT_NE(declare_symbol(c, existed, SourcePos{1, 2, 0}, 0, c.symbols.local, "_Right"), nullptr);
    // The refusal ends in a FatalStop exception and not in a null result, so it has to be caught
    // here.
    EXPECT_THROW(declare_symbol(c, existed, SourcePos{1, 3, 0}, 0, c.symbols.local, "right"), FatalStop);
    // The console output must be flushed before the captured text is read. The message quotes the
    // name as it was written, "right", and not the catalogue's "Right".
    flush_console(c);
    EXPECT_NE(captured.find("Reserved keyword 'right'"), std::string::npos) << captured;

    // A fresh compilation, so that the Move declared above cannot be the reason for the refusal.
    Compilation sys(io);
    sys.options.quiet = true;
    sys.system_mode = true;
    EXPECT_THROW(declare_symbol(sys, existed, SourcePos{1, 1, 0}, 0, sys.symbols.local, "MOVE"), FatalStop);
}

// The index and lookup on a small catalogue of their own, with letters that begin no name.
struct Named {
    std::string_view name;
};
// The records must be sorted without regard to case, as the catalogue is. Being constexpr, the
// index is built by the compiler.
constexpr std::array<Named, 5> small = {{{"apple"}, {"Apply"}, {"cherry"}, {"Date"}, {"date2"}}};
constexpr NameIndex small_index = build_name_index(small);

TEST(NameIndexTest, EmptyLetterRanges) {
    // The names of a letter run from its start to the start of the next letter: a covers 0 and 1,
    // b nothing, c record 2, and d records 3 and 4.
    EXPECT_EQ(small_index.start[0], 0);   // a
    EXPECT_EQ(small_index.start[1], 2);   // b: empty, starts where c starts
    EXPECT_EQ(small_index.start[2], 2);   // c
    EXPECT_EQ(small_index.start[3], 3);   // d
    // The letters after d have no names, so they start at 5, the number of records. Entry 26 lies
    // past z and closes the last range.
    for (int letter = 4; letter <= 26; ++letter) EXPECT_EQ(small_index.start[letter], 5) << letter;
    EXPECT_EQ(find_name(small, small_index, "banana"), -1);
    EXPECT_EQ(find_name(small, small_index, "B"), -1);
    EXPECT_EQ(find_name(small, small_index, "zebra"), -1);
    EXPECT_EQ(find_name(small, small_index, "APPLY"), 1);
    EXPECT_EQ(find_name(small, small_index, "CHERRY"), 2);
    EXPECT_EQ(find_name(small, small_index, "DATE2"), 4);
    // The beginning of a name is not a match, even though "Date" and "date2" both start with it.
    EXPECT_EQ(find_name(small, small_index, "dat"), -1);
}

// Records whose lengths, first letters and last characters the lookup screens names by: a
// name that shares all three with a record is still searched, and records longer than the
// screen's rows are still found.
constexpr std::array<Named, 5> shaped = {{
    {"Abc9"},
    {"Averyveryveryverylongnamepastthelimit"},
    {"aXbZ"},
    {"bz"},
    {"Bzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"},  // 32 characters
}};
constexpr NameIndex shaped_index = build_name_index(shaped);

TEST(NameIndexTest, NamesAreScreenedByLengthAndEndLetters) {
    struct Case {
        std::string_view name;
        int expected;
    };
    // The expected values are positions in `shaped`, with -1 for not found. The long name has 37
    // characters, and the two failing spellings after it have 36 and 38. The 38-character one also
    // ends in "t", so neither its first nor its last letter tells it apart from the record.
    const Case cases[] = {
        {"abc9", 0},
        {"ABC9", 0},
        {"abc8", -1},  // other last character
        {"abd9", -1},  // same length and ends as a record: searched, not there
        {"Abc", -1},
        {"Abc99", -1},
        {"AXBZ", 2},
        {"axbz", 2},  // the last letter in the other case
        {"axbZ", 2},
        {"aybz", -1},
        {"averyveryveryverylongnamepastthelimit", 1},
        {"AVERYVERYVERYVERYLONGNAMEPASTTHELIMIT", 1},
        {"Averyveryveryverylongnamepastthelimi", -1},
        {"Averyveryveryverylongnamepastthelimitt", -1},  // a longer name in the same row
        {"BZ", 3},
        {"bzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 4},
        {"bzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", -1},  // 31 characters
        {"bzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", -1},  // 33 characters
        {"cz", -1},
    };
    // The name is added to the failure text because all cases share this one check.
    for (const Case& k : cases) EXPECT_EQ(find_name(shaped, shaped_index, k.name), k.expected) << k.name;
}

}  // namespace
}  // namespace kc32
