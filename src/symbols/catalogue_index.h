// The name index of a constant catalogue sorted by name: where each initial letter's range
// begins, and the lookup by name within that range. Shared by the built-in commands and the
// configuration variables; records only need a `name` member.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/ascii_case.h"

namespace kc32 {

// start[k] is the number of the first record whose name begins with letter 'a' + k (in either
// case); start[26] is the record count. A letter that begins no name gets the start of the next
// letter, so its range is empty.
//
// Most names looked up are declared names that are no record. `shapes` answers for them without
// a search: bit (last character & 31) of shapes[length][letter] is set for every record of that
// length (lengths from kLongestShape on share the last row), first letter and last character.
// A clear bit means no record has the name; a set one leaves it to the search.
struct NameIndex {
    static constexpr std::size_t kLongestShape = 31;
    std::array<std::uint16_t, 27> start{};
    std::array<std::array<std::uint32_t, 26>, kLongestShape + 1> shapes{};

    // The low five bits are the same for both cases of a letter.
    static constexpr std::uint32_t last_bit(std::string_view name) {
        return 1u << (static_cast<unsigned char>(name.back()) & 31u);
    }
    static constexpr std::size_t shape_row(std::string_view name) {
        return name.size() < kLongestShape ? name.size() : kLongestShape;
    }
};

// Name order, as the symbol tables use it.
constexpr int catalogue_name_order(std::string_view a, std::string_view b) { return compare_no_case(a, b); }

// The letter slot (0 for a to 25 for z) of a name's first character, or -1.
constexpr int letter_slot(std::string_view name) {
    if (name.empty()) return -1;
    auto u = static_cast<unsigned char>(name[0] | 0x20);
    return (u >= 'a' && u <= 'z') ? u - 'a' : -1;
}

// Walks the sorted records once, letter by letter. Records whose first character is no letter
// would be skipped by the walk; the catalogues hold none (their unit tests check it).
template <class Records>
constexpr NameIndex build_name_index(const Records& records) {
    NameIndex index;
    std::size_t counter = 0;
    for (int letter = 0; letter < 26; ++letter) {
        index.start[letter] = static_cast<std::uint16_t>(counter);
        while (counter < records.size() && letter_slot(records[counter].name) == letter) {
            std::string_view name = records[counter].name;
            index.shapes[NameIndex::shape_row(name)][static_cast<std::size_t>(letter)] |= NameIndex::last_bit(name);
            ++counter;
        }
    }
    index.start[26] = static_cast<std::uint16_t>(counter);
    return index;
}

// False when no record can be named `name`, by the checks find_name makes before its search;
// cheap enough to be made inline before calling a lookup.
constexpr bool may_name_record(const NameIndex& index, std::string_view name) {
    // The letter test also refuses an empty name and one that begins with "_".
    const int slot = letter_slot(name);
    if (slot < 0 || name.back() == '+') return false;
    return (index.shapes[NameIndex::shape_row(name)][static_cast<std::size_t>(slot)] & NameIndex::last_bit(name)) != 0;
}

// The number of the record named `name` (without regard to case), or -1. A name beginning
// with "_" never names a record, nor does one ending in "+": those records are the
// with-arguments variants of the record before them and are reached only from it.
template <class Records>
constexpr int find_name(const Records& records, const NameIndex& index, std::string_view name) {
    if (!may_name_record(index, name)) return -1;
    int slot = letter_slot(name);
    int low = index.start[slot];
    int high = index.start[slot + 1] - 1;
    auto first = static_cast<unsigned char>(name[0] | 0x20);
    while (low <= high) {
        int middle = (low + high) / 2;
        std::string_view candidate = records[middle].name;
        int d = static_cast<unsigned char>(candidate[0] | 0x20) - first;
        if (d == 0) d = catalogue_name_order(candidate, name);
        if (d == 0) return middle;
        if (d > 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

}  // namespace kc32
