// kcdump: the decoded listing of a menu record in the code image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Lists the menu record at `address` of `image`: its header, hot keys and items. A record
// that does not start with the menu mark or runs past the image is reported in `problems`.
void print_menu_record(std::span<const std::uint8_t> image, long address, std::vector<std::string>& problems);
