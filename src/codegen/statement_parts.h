// The statement compilers the statement loop dispatches to, each entered on its keyword.
#pragma once

namespace kc32 {

struct Compilation;

void compile_if(Compilation& c);
void compile_while(Compilation& c);
void compile_repeat(Compilation& c);
void compile_loop(Compilation& c);
void compile_do(Compilation& c);
void compile_for(Compilation& c);
void compile_case(Compilation& c);

// Places `key` of the current context's fixup table at the current position.
void place_here(Compilation& c, int key);

}  // namespace kc32
