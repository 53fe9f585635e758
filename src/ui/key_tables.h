// The tables section of the compiled file: a 16-bit count of key tables, then the default
// table (the top-level key assignments) and one table per key definition, in declaration
// order. A table is a 4-byte header (its length, with 0x8000 when it belongs to a key
// definition, and a zero word) followed by its list of first keys and, after the entries that
// refer to them, the lists of second keys of its prefixes.
#pragma once

#include <cstdint>
#include <span>

namespace kc32 {

struct Compilation;

inline constexpr int kTablesSectionLimit = 8192;
// A section holding only an empty default table: written as no section at all.
inline constexpr int kEmptyTablesSection = 10;
inline constexpr std::uint16_t kNamedTableBit = 0x8000;
inline constexpr std::uint32_t kPrefixLinkBit = 0x80000000u;  // action of a prefix: + list offset

// Appends the key table of `list` to the tables section (created on first use) and returns
// its offset in the section. Running past 8,192 bytes is "Out of Memory" (304).
int write_key_table(Compilation& c, bool named, int list);

// After the last declaration: the default table, then a table per defined key definition,
// whose Symbol gets the table's offset as its address; the references waiting for it are
// placed there.
void write_key_tables(Compilation& c);

// The section as the compiled file holds it: empty when it holds only an empty default table.
std::span<const std::uint8_t> tables_section(const Compilation& c);

}  // namespace kc32
