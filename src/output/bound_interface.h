// The bound-interface output (-a): the compiled interface as a pair of C source files for the
// editor's own build. The definitions file initialises one structure, `bind_stuff` of type
// `BindStuff`, whose members are byte arrays: the code image cut at every public Symbol, then
// the key tables cut at every key definition; the declarations file declares the type.
#pragma once

namespace kc32 {

struct Compilation;

// The slots of the two files while they are written.
struct BoundOutput {
    int definitions = -1;   // MacroName, ".c"
    int declarations = -1;  // HeaderName, ".h"
};

// Writes both files after the compilation, in place of the compiled macro file; nothing when an
// error was reported. The arrays are in address order, so that none has a negative size even
// when public Symbols were not placed in the order they were declared. The files keep their
// deletion marks until keep_bound_interface.
void write_bound_interface(Compilation& c);

// Both files are complete: they replace any files of their names.
void keep_bound_interface(Compilation& c);

}  // namespace kc32
