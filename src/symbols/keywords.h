// Reserved words and named constants.
#pragma once

namespace kc32 {

struct Compilation;

struct Keywords {
};

}  // namespace kc32
