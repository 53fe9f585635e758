// Symbols and symbol tables: declared names, found without regard to case.
#pragma once

namespace kc32 {

struct Compilation;

struct Symbols {
};

}  // namespace kc32
