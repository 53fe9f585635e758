// if ... [elseif ...] [else ...] endif.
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
    std::vector<int> ends;  // the JMP of every then-part followed by an elseif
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
            ends.push_back(emit_jump(c, false, -1, JMP));
            place_here(c, otherwise);
            continue;
        }
        place_here(c, otherwise);
        break;
    }
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) place_here(c, *it);
    expect_keyword(c, tok::EndIf);
}

}  // namespace kc32
