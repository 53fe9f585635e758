// if ... [elseif ...] [else ...] endif.
#include <array>
#include <cstddef>
#include <vector>

#include "codegen/expressions.h"
#include "codegen/instructions.h"
#include "codegen/jumps.h"
#include "codegen/statement_parts.h"
#include "codegen/statements.h"
#include "compilation.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"

namespace kc32 {

// Code: condition, JF else (JT after a removed NOT), then-part, [JMP end, else: else-part],
// end. An elseif is the else-part holding one more if without its own endif; the chain is
// walked in a loop so a long chain needs no deeper stack.
void compile_if(Compilation& c) {
    // The JMP of every then-part followed by an elseif: the first few are kept here, so that
    // an if with a short elseif chain allocates nothing.
    constexpr std::size_t kInPlace = 8;
    std::array<int, kInPlace> first_ends;
    std::size_t count = 0;
    std::vector<int> more_ends;
    for (;;) {
        next_token(c);  // if or elseif
        compile_condition(c);
        const int otherwise = emit_jump(c, true, -1, JF);
        compile_statements(c);
        if (c.lex.current.code == tok::Else) {
            next_token(c);
            const int end = emit_jump(c, false, -1, JMP);
            place_here(c, otherwise);
            compile_statements(c);
            place_here(c, end);
            break;
        }
        if (c.lex.current.code == tok::ElseIf) {
            const int end = emit_jump(c, false, -1, JMP);
            if (count < kInPlace)
                first_ends[count++] = end;
            else
                more_ends.push_back(end);
            place_here(c, otherwise);
            continue;
        }
        place_here(c, otherwise);
        break;
    }
    for (auto it = more_ends.rbegin(); it != more_ends.rend(); ++it) place_here(c, *it);
    while (count > 0) place_here(c, first_ends[--count]);
    expect_keyword(c, tok::EndIf);
}

}  // namespace kc32
