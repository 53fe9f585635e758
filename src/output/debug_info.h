// The debugger information written with -v after the code of a compiled macro file: the
// source files read, each procedure with its place in the image and its variables, the
// global variables, and the code position of each recorded source line. A 50-byte head
// comes first, then short text records, each a length byte and its text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kc32 {

struct Compilation;
struct Symbol;

inline constexpr int kDebugHeadSize = 50;
inline constexpr std::uint8_t kDebugKind = 4;      // byte 9 of the head
inline constexpr std::size_t kDebugNameLimit = 64;  // variable names are cut to this
inline constexpr std::size_t kDebugRecordLimit = 255;  // a record's text, as its length byte holds it

struct DebugVariable {
    int source = 0;   // debugger source-file number of the declaration
    int serial = 0;   // the procedure's serial; 0 for a global; -1 for the end marker
    int type = 0;
    int address = 0;  // frame offset of a local or parameter, image position of a global
    int size = 0;
    std::string name;
};

struct DebugVariableTable {
    std::vector<DebugVariable> entries;  // in the order the scopes closed them
};

struct DebugInfoState {
    DebugVariableTable variables;
    int serial = 1;  // the serial of the next procedure with a body
};

// The procedure `p`, named in debugger source file `source`, has a body that is about to be
// compiled: it takes the next serial, and the file of its definition.
void debug_begin_procedure(Compilation& c, Symbol& p, int source);
// Its body has ended: its last byte is recorded and the serial moves on.
void debug_end_procedure(Compilation& c, Symbol& p, int code_length);

// A variable leaves its scope: its record with `serial` (0 for a global). Nothing is added
// while a forward declaration or a DLL or binary block is read.
void debug_add_variable(Compilation& c, const Symbol& s, int serial);
// The global scope has been closed: the entry that ends the variables (serial -1).
void debug_end_variables(Compilation& c);

// The whole debugger information as it is written.
std::vector<std::uint8_t> debug_info_bytes(const Compilation& c);
// Writes it to the open output `slot`; false when the write failed (reported).
bool write_debug_info(Compilation& c, int slot);

}  // namespace kc32
