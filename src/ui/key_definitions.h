// Key assignments and key definitions. A line that starts with one or two keys binds them to
// the statements that follow (or, for the help-line key, to a text); at top level it goes into
// the default table, inside `keydef` Name ... `end` into that key definition's table.
#pragma once

namespace kc32 {

struct Compilation;

// At a key token (a "<" at the start of a line): one assignment into the current list.
void compile_key_assignment(Compilation& c);

// At `keydef`: the key definition up to its `end`.
void compile_keydef(Compilation& c);

}  // namespace kc32
