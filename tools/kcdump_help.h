// kcdump: the decoded listing of packed text lines: help sections and data sections in the
// code image, and the dollar table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Lists the packed lines at the front of `bytes`, whose first byte is at `offset` (an image
// address, or an offset in the dollar area): where they are, how many lines in how many bytes,
// then each line. Returns the bytes they take; a problem is appended to `problems`, named by
// `where`.
std::size_t print_packed_lines(std::span<const std::uint8_t> bytes, long offset, const std::string& where,
                               std::vector<std::string>& problems);

// The help section at `address` of `image`: its window header and title, then its lines.
void print_help_section(std::span<const std::uint8_t> image, long address, std::vector<std::string>& problems);

// The data section at `address` of `image`: its lines.
void print_data_section(std::span<const std::uint8_t> image, long address, std::vector<std::string>& problems);
