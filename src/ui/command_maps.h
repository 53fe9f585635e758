// Command maps: `cmdmap` Name, header lines naming hook procedures, flags and a key
// definition, then entries `[Command]` with the code that replaces the editor command. The map
// is laid out in the code image after its code, at the command map's address.
#pragma once

namespace kc32 {

struct Compilation;

// The header of a command map in the image: the entry count and seven words.
inline constexpr int kCmdMapHeaderSize = 16;

// At `cmdmap`: the command map up to its `end`.
void compile_cmdmap(Compilation& c);

}  // namespace kc32
