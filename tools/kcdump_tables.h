// kcdump: the decoded listing of the tables section (key tables).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Lists each key table of `tables`, its lists, keys and actions; appends what does not add up
// to `problems`.
void print_key_tables(std::span<const std::uint8_t> tables, std::vector<std::string>& problems);
