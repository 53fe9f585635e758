/*
 * Checks the table of configuration variables against the byte area that holds their values. An
 * entry carries a type, flags and a storage number, which is either a built-in command number or
 * the offset of a slot in the area, so the tests look up slots by offset and compare their
 * indexes. The catalogue tests cover lookup by name and the totals per kind of storage. The area
 * tests walk the slot tables from the header to the last byte, count the variables that own a
 * slot, and compare the generated default bytes with values written out by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "symbols/builtins.h"
#include "symbols/catalogue_index.h"
#include "symbols/symbols.h"
#include "ui/config_area.h"
#include "ui/config_variables.h"

namespace kc32 {
namespace {

// A missing name is recorded as a failure and the first entry is returned in its place, so the
// caller can still use the reference and the test runs on to its other checks.
const ConfigVariable& variable(std::string_view name) {
    const ConfigVariable* v = find_config_variable(name, true);
    if (v == nullptr) ADD_FAILURE() << "no configuration variable " << name;
    return v != nullptr ? *v : config_catalogue()[0];
}

TEST(ConfigCatalogue, SortedUniqueAndFoundByEveryName) {
    const auto all = config_catalogue();
    ASSERT_EQ(all.size(), 276u);
    // Strictly less between neighbours proves both the order and that no name occurs twice.
    // Writing i + 1 < size rather than subtracting from the unsigned size avoids wrapping on an
    // empty table.
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        EXPECT_LT(catalogue_name_order(all[i].name, all[i + 1].name), 0) << all[i].name << " / " << all[i + 1].name;
    for (const ConfigVariable& v : all) {
        ASSERT_GE(letter_slot(v.name), 0) << v.name;
        // Comparing addresses demands the catalogue's own entry, so a copy or a neighbour with
        // equal contents would fail.
        EXPECT_EQ(find_config_variable(v.name, true), &v) << v.name;
        std::string lower(v.name), upper(v.name);
        for (char& ch : lower) ch = ascii_lower(ch);
        for (char& ch : upper) ch = ascii_upper_byte(ch);
        EXPECT_EQ(find_config_variable(lower, true), &v) << lower;
        EXPECT_EQ(find_config_variable(upper, true), &v) << upper;
        // System-only entries are hidden outside system mode; the others are not.
        EXPECT_EQ(find_config_variable(v.name, false), v.system_only ? nullptr : &v) << v.name;
    }
    // Near misses: one letter short, one letter long, a leading underscore and nothing. A lookup
    // that accepted a prefix would find TabWidth for one of the first two.
    EXPECT_EQ(find_config_variable("TabWidt", true), nullptr);
    EXPECT_EQ(find_config_variable("TabWidthX", true), nullptr);
    EXPECT_EQ(find_config_variable("_TabWidth", true), nullptr);
    EXPECT_EQ(find_config_variable("", true), nullptr);
}

TEST(ConfigCatalogue, FlagsTypesAndStorageAreEncodable) {
    int system_only = 0, noted = 0, by_command = 0, both_commands = 0, string_slotted = 0, int_slotted = 0;
    for (const ConfigVariable& v : config_catalogue()) {
        EXPECT_EQ(v.flags & ~0x1F, 0) << v.name;
        EXPECT_TRUE(v.type == kTypeBool || v.type == kTypeInteger || v.type == kTypeString) << v.name;
        system_only += v.system_only;
        noted += v.note != nullptr;
        // kCfgByCommand is a mask of several bits. Having some of them makes the variable a
        // command variable; having them all counts it under both_commands too.
        if (v.flags & kCfgByCommand) {
            ++by_command;
            both_commands += (v.flags & kCfgByCommand) == kCfgByCommand;
            // A built-in command number: two bytes at most when emitted, and its query neighbour
            // (+1) is a command too.
            EXPECT_GT(v.storage, 255) << v.name;
            // Together with the check above, this keeps storage between 256 and 2046, so storage +
            // 1 is at most 2047.
            EXPECT_LT(v.storage + 1, 8 * 256) << v.name;
            EXPECT_EQ(int_slot_index(v), -1) << v.name;
            EXPECT_EQ(string_slot_index(v), -1) << v.name;
            EXPECT_EQ(v.note, nullptr) << v.name;
        } else if (v.storage != 0) {
            // A slot: the one-byte operand of the run-time instructions.
            if (v.type == kTypeString) {
                ++string_slotted;
                // The storage number is an offset, not an index. TabWidth, for example, lies at
                // 0xF53 and has index 156.
                const StringSlot* s = string_slot_at(v.storage);
                ASSERT_NE(s, nullptr) << v.name;
                EXPECT_EQ(string_slot_index(v), s->index);
            } else {
                ++int_slotted;
                const IntSlot* s = int_slot_at(v.storage);
                ASSERT_NE(s, nullptr) << v.name;
                EXPECT_EQ(int_slot_index(v), s->index);
                EXPECT_LE(s->index, 255);
                if (v.type == kTypeBool && s->ranged) {
                    EXPECT_TRUE(s->min == 0 && s->max == 1) << v.name;
                }
            }
        } else {
            EXPECT_EQ(v.flags & kCfgByCommand, 0) << v.name;
        }
    }
    // The totals pin the table as a whole. 28 by command, 25 string and 183 integer variables make
    // 236 of the 276 entries, which leaves 40 with storage 0.
    EXPECT_EQ(system_only, 8);
    EXPECT_EQ(noted, 40);
    EXPECT_EQ(by_command, 28);
    EXPECT_EQ(both_commands, 9);
    EXPECT_EQ(string_slotted, 25);
    EXPECT_EQ(int_slotted, 183);
    EXPECT_STREQ(variable("LeftHandedMouse").note, "Instead, use the Windows Control Panel to set this option");
    // An empty note differs from no note: the pointer is not null, so this entry counts among the
    // 40 noted ones.
    EXPECT_STREQ(variable("EliminateSnow").note, "");
}

TEST(ConfigArea, SlotsTileTheAreaWithOneOwnerEach) {
    // String slots follow the header without gaps, m + 5 bytes each; integer slots follow them.
    int next = kAreaFirstSlot;
    for (const StringSlot& s : string_slots()) {
        EXPECT_EQ(s.offset, next) << s.index;
        EXPECT_EQ(s.size, s.max_length + 5) << s.index;
        EXPECT_LE(static_cast<int>(s.initial.size()), s.max_length) << s.index;
        next += s.size;
    }
    // Ties the separately defined start of the integer slots to the sum of the string slot sizes,
    // so resizing a string slot without moving that constant fails here.
    EXPECT_EQ(next, kAreaFirstIntSlot);
    ASSERT_EQ(int_slots().size(), static_cast<std::size_t>(kIntSlotCount));
    for (const IntSlot& s : int_slots()) {
        EXPECT_EQ(s.offset, kAreaFirstIntSlot + 2 * s.index);
        if (s.ranged) {
            EXPECT_TRUE(s.initial >= s.min && s.initial <= s.max) << s.index;
        }
    }
    // The last integer slot ends exactly at the area's size: index 190 lies at 0xF97, and two
    // bytes more give 0xF99.
    EXPECT_EQ(int_slots().back().offset + 2, editor::kAreaSize);

    // Maps a slot offset to its number of variables. Command numbers are left out because they
    // share the storage field and could pass for offsets. Reading a missing key gives 0, which
    // stands for a slot without a variable.
    std::map<int, int> owners;
    for (const ConfigVariable& v : config_catalogue())
        if ((v.flags & kCfgByCommand) == 0 && v.storage != 0) ++owners[v.storage];
    for (const StringSlot& s : string_slots()) EXPECT_EQ(owners[s.offset], 1) << s.index;
    int unnamed = 0;
    for (const IntSlot& s : int_slots()) {
        const int n = owners[s.offset];
        unnamed += n == 0;
        // An unowned slot passes here and is limited by the total below. With 191 slots, 11
        // unowned and one owned four times, 179 + 4 gives the 183 integer variables counted above.
        EXPECT_EQ(n, s.index == 19 ? 4 : (n == 0 ? 0 : 1)) << s.index;  // slot 19: the four help text colours
    }
    EXPECT_EQ(unnamed, 11);
}

TEST(ConfigArea, FactoryDefaults) {
    const AreaBytes a = factory_area();
    EXPECT_EQ(a[0], 0xFF);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(a.data()) + 2, 5), "Gruxi");
    EXPECT_EQ(area_u16(a, kAreaVersionAt), 0x305A);
    EXPECT_EQ(a[kAreaKindAt], 5);
    for (int at = kAreaSpecialsAt; at < kAreaSectionsAt; at += 4) EXPECT_EQ(area_u32(a, at), 0xFFFFFFFFu);
    for (int at = kAreaSectionsAt; at < kAreaKeyAssignmentsAt; ++at) EXPECT_EQ(a[static_cast<std::size_t>(at)], 0);
    EXPECT_EQ(area_u32(a, kAreaKeyAssignmentsAt), 0xFFFFFFFFu);
    EXPECT_EQ(area_u32(a, kAreaPromptKeysAt), 0xFFFFFFFFu);
    for (int at = kAreaBaseSizeAt; at < kAreaFirstSlot; ++at) EXPECT_EQ(a[static_cast<std::size_t>(at)], 0) << at;

    // Spot checks written out from the slot tables.
    EXPECT_EQ(area_u16(a, 0x14B), 65);
    // A string slot starts with its two-byte maximum (65 at 0x14B), then this two-byte length,
    // then the text at offset + 4.
    EXPECT_EQ(area_u16(a, 0x14D), 7);
    // The explicit length of 8 keeps the zero after the seven letters in the comparison; a plain
    // literal would stop before it.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(a.data()) + 0x14F, 8), std::string_view("yavhelp\0", 8));
    EXPECT_EQ(string_slot_text(a, *string_slot_at(0xBBB)), "ui s si c cpp h java pas inc bat prg txt doc html asm");
    EXPECT_EQ(string_slot_text(a, *string_slot_at(0xDF6)), "Courier New");
    EXPECT_EQ(area_u16(a, 0xA06 + 2), 0);  // ListTitle empty
    // VarTabs: members 4, 8, 16, 24, 40.
    const std::string_view tabs = string_slot_text(a, *string_slot_at(0xC40));
    // 32 bytes are 256 bits, one for each character code.
    ASSERT_EQ(tabs.size(), 32u);
    // Member n is bit n % 8 of byte n / 8: 4 gives 0x10 in byte 0, and 8, 16, 24 and 40 give 0x01
    // in bytes 1, 2, 3 and 5. Byte 4 stays zero, hence the explicit length.
    EXPECT_EQ(std::string(tabs.substr(0, 6)), std::string("\x10\x01\x01\x01\x00\x01", 6));
    // WordSet: 48-57, 65-90, 95, 97-122.
    const std::string_view word = string_slot_text(a, *string_slot_at(0xC65));
    // Starts at byte 6, which is code 48. Codes 88 to 90 give 0x07 and 95 gives 0x80, which
    // together make the 0x87 in byte 11.
    EXPECT_EQ(std::string(word.substr(6, 10)), std::string("\xFF\x03\xFE\xFF\xFF\x87\xFE\xFF\xFF\x07", 10));
    EXPECT_EQ(area_u16(a, 0xF53), 8);       // TabWidth
    EXPECT_EQ(area_u16(a, 0xF0B), 20000);   // MaxHistorySize
    // Integer slot i lies at 0xE1B + 2 * i, so slot 66 is at 0xE9F.
    EXPECT_EQ(area_u16(a, 0xE9F), 1);       // unnamed slot 66
    EXPECT_EQ(area_u16(a, 0xF97), 44);      // ThousandsSeparator
}

TEST(ConfigCatalogue, SlotNumbersOfTheUsualVariables) {
    EXPECT_EQ(int_slot_index(variable("TabWidth")), 156);
    EXPECT_EQ(int_slot_index(variable("Beep")), 91);
    EXPECT_EQ(int_slot_index(variable("HelpTopicAttr")), 19);
    EXPECT_EQ(string_slot_index(variable("WordSet")), 17);
    // -1 tells that the variable has no slot of the kind asked for.
    EXPECT_EQ(string_slot_index(variable("PrintDevice")), -1);
    EXPECT_EQ(int_slot_index(variable("HelpFile")), -1);
    EXPECT_EQ(variable("Attr").storage, 514);
}

}  // namespace
}  // namespace kc32
