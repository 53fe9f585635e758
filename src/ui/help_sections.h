// Help and data sections: `helpdef` Name ... `end` and `datadef` Name ... `end` hold lists of
// constant strings, packed into the code image at the section's address. A help section's
// lines follow a window header (the options it shares with menus, and a title); the text of
// the help section "KeyAssignments" is recorded in the configuration area's header.
#pragma once

namespace kc32 {

struct Compilation;

// At `helpdef` (kind 8) or `datadef` (kind 9): the section up to its `end`.
void compile_text_section(Compilation& c, int kind);

// At `helpdef` or `datadef` after `forward`: declares the section's name only.
void compile_forward_text_section(Compilation& c, int kind);

}  // namespace kc32
