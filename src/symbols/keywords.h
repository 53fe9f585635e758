// Reserved words and named constants.
#pragma once

namespace kc32 {

struct Compilation;

struct Keywords {
};

// Classifies the word just scanned into c.lex.current: a reserved word's code, 94 for a
// named constant (its value set in the token), or 1 for an identifier.
int classify_word(Compilation& c);

}  // namespace kc32
