// Source labels and goto: a label is a local Symbol of kind 1 whose address is a pending
// key while it is only jumped to, and its position once defined.
#pragma once

#include <string_view>

#include "diagnostics/report.h"

namespace kc32 {

struct Compilation;

// The label statement `name:` at `pos`: places the label at the current position.
void define_label(Compilation& c, SourcePos pos, std::string_view name);
// The goto statement after its keyword, the current token being the label name: emits the
// jump of `kind` and advances past the name.
void compile_goto(Compilation& c, int kind);

}  // namespace kc32
