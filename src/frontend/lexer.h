// The table-driven lexer: tokens, their positions, replay and the expect operations.
#pragma once

#include <cstdint>
#include <string>

namespace kc32 {

struct Compilation;

// The current token: its code, text, value and where it began.
struct Token {
    int code = 0;                 // TokenCode
    std::string text;             // up to 1024 characters
    int length = 0;               // 0 for numbers
    std::int32_t value = 0;       // numeric value of a number token
    int file = 0;                 // file index
    int line = 0;                 // 1-based
    int column = 0;               // 1-based
    int debug_entry = 0;          // entry of the debugger source table
};

struct LexerState {
    Token current;                // CurrentToken
    Token saved;                  // SavedToken
    int replay_count = 0;
    bool reporting = true;        // off while an #if expression is read
    bool skipping = false;        // on while inactive text is skipped
};

// Reads the next token into c.lex.current and returns its code.
int next_token(Compilation& c);

}  // namespace kc32
