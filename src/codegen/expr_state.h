// State of the expression compiler that lives across expressions: the string temporaries of
// the body being compiled, and the compiler-wide switches calls and statements consult.
#pragma once

namespace kc32 {

// The temporaries of the body being compiled. A temporary of n bytes is a string of maximum
// length n occupying n + 2 bytes of frame below the locals.
struct TempArea {
    int used = 0;         // bytes of temporaries in use by the current statement
    int peak = 0;         // the largest `used` of this body; part of the frame size
    int floor = 0;        // where `used` restarts at each statement
    int last_offset = 0;  // frame offset of the temporary reserved last
    int reserved = 0;     // 1 once a string temporary was reserved in the current expression
};

// Deepest nesting of operands (parentheses, unary operators, call arguments) accepted.
inline constexpr int kMaxExpressionDepth = 200;

struct ExprState {
    TempArea temps;
    TempArea backup;            // the area before the last string temporary was reserved
    bool parsed = false;        // an expression was started or a binary operator compiled
    bool argument_list = false; // an argument list is being compiled
    int depth = 0;              // operands being compiled inside one another
};

}  // namespace kc32
