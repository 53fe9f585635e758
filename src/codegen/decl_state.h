// State of the declaration compilers: the frame of the body being compiled, the procedure
// it belongs to, and whether a DLL or binary block is being read.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "frontend/token_text.h"
#include "symbols/symbols.h"

namespace kc32 {

struct Symbol;

// Largest local data size of one body.
inline constexpr int kMaxLocalSize = 32767;
// Offset of the first parameter slot; the bytes below it belong to the interpreter.
inline constexpr int kFirstParamOffset = 12;

// Parameters of a forward heading checked by name alone, before the rest are declared.
inline constexpr std::size_t kUnkeptParameters = 8;

// One parameter of the heading being read, until its slot is known.
struct HeadingParam {
    Symbol* symbol;
    int type;
    int mode;
};

struct DeclState {
    // The body being compiled (procedure, key definition, command map, menu).
    int entry = 0;            // image position of its first byte
    SourcePos begin{};        // the token at which it began
    int param_size = 0;       // bytes of its parameter area
    int local_size = 0;       // L: bytes of locals below the frame base
    int code_length = 0;      // bytes of its code once it has ended
    int frame_size = 0;       // L + T: its local frame once it has ended
    // A procedure body's FRAME instruction is written at its end, and only when the frame is
    // not empty; until then the image keeps room for it (frame.cpp).
    bool frame_held = false;
    std::size_t frame_first_line = 0;  // the first debugger line record of the held body
    Symbol* procedure = nullptr;  // the procedure whose heading or body is being read

    bool external_block = false;  // a DLL or binary block is being read
    std::vector<HeadingParam> heading_params;  // kept from heading to heading: no allocation each
    std::vector<ParamPair> heading_pairs;      // a forward heading's list as it is read; only grows
    std::string heading_name;                  // the procedure's name as its heading spells it
    // The first names of a forward heading's parameters, which are checked but get no Symbol.
    std::array<TokenText, kUnkeptParameters> forward_names;
};

}  // namespace kc32
