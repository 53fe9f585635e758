// kcdump: the configuration area at the head of a compiled user interface, as named settings.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output/macro_reader.h"
#include "ui/config_area.h"

// The area's header: version, kind, the special positions, the section table, "KeyAssignments"
// and "PromptKeys", and what a burn-in recorded (base size, dates, interface length and source)
// when any of it is set.
void print_area_header(const kc32::AreaBytes& a);

// Every setting, "*" marking those that differ from the factory defaults.
void print_area_settings(const kc32::AreaBytes& a);

// Lists the area's header and every setting, marking those that differ from the factory
// defaults, and returns the view of what follows the area (tables section and code image, as
// its section table places them from the end of the file). Problems are appended.
kc32::MacroFileView print_interface_file(std::span<const std::uint8_t> file, std::vector<std::string>& problems);
