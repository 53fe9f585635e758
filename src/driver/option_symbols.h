// Named constants defined on the command line (-dName[=Value]).
#pragma once

#include <string_view>

namespace kc32 {

struct Compilation;

// Defines the integer constant named by `text` (the text after "-d"): value 1 without
// "=", else the number after it. Also records the option for child compilations.
void define_option_symbol(Compilation& c, std::string_view text);

}  // namespace kc32
