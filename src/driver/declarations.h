// The top-level loop: one declaration after another, each handed to its compiler.
#pragma once

namespace kc32 {

struct Compilation;

void compile_declarations(Compilation& c);

// A dollar line at top level: its text is kept for the compiled macro file.
void compile_dollar_line(Compilation& c);

}  // namespace kc32
