// Reporting numbered diagnostics. A diagnostic numbered 300 or more (at report level 2)
// ends the run from inside the call: it throws FatalStop, which only run() catches.
#pragma once

#include <initializer_list>
#include <string_view>

#include "diagnostics/format.h"
#include "diagnostics/messages.h"

namespace kc32 {

struct Compilation;

// Thrown by a fatal report and caught only by run(), which then closes the run (shutdown):
// the one way a run ends early, from wherever it is.
struct FatalStop {};

// A source position as diagnostics show it: file index, 1-based line and column.
struct SourcePos {
    int column = 0;
    int line = 0;
    int file = 0;
};

// The general form: an already formatted message at a position.
void report_at(Compilation& c, std::string_view message, int column, int line, int file, int number);
// At the position of the current token.
void report_here(Compilation& c, std::string_view message, int number);
// At column 0, line 0 of the file shown last (no "File: " line).
void report_general(Compilation& c, std::string_view message, int number);
// An inconsistency of the compiler itself: number 347 at the current token.
void report_internal(Compilation& c, std::string_view message);

// Catalogue forms: the number and the format text come from the message catalogue.
void report_msg_at(Compilation& c, SourcePos pos, Msg id, std::initializer_list<FormatArg> args = {});
void report_msg_here(Compilation& c, Msg id, std::initializer_list<FormatArg> args = {});
void report_msg_general(Compilation& c, Msg id, std::initializer_list<FormatArg> args = {});

// Fixed-text operations used throughout the compiler.
void report_unexpected_eof(Compilation& c);
void report_invalid_character(Compilation& c, int ch);
// "Unexpected end of file in <what> started at (line,column)", reported at `at`, the position
// the reader has reached.
void report_eof_in(Compilation& c, SourcePos at, std::string_view what, int line, int column);
void report_unexpected_token(Compilation& c);
void report_type_mismatch(Compilation& c);
void report_type_mismatch_at(Compilation& c, SourcePos pos);
void report_too_few_parameters(Compilation& c);
void report_undefined_symbol(Compilation& c, std::string_view name);
void report_undefined_symbol_at(Compilation& c, SourcePos pos, std::string_view name);
void report_unknown_keyword(Compilation& c);
void report_out_of_memory(Compilation& c);
void report_code_too_long(Compilation& c);
void report_string_truncated(Compilation& c, SourcePos pos);
void report_duplicate_identifier(Compilation& c, SourcePos pos, std::string_view name);
void report_duplicate_key(Compilation& c, SourcePos pos);
void report_reserved_word(Compilation& c, SourcePos pos, std::string_view name);
void report_redeclaration(Compilation& c, SourcePos pos, std::string_view name);

// The "warning" directive: finds the switch of that name (any case) and returns its index;
// an unknown name is error 229 and gives -1.
int find_warning_switch(Compilation& c, std::string_view name);
// Turns switch `index` off for the value 0, on for any other value.
void set_warning_switch(Compilation& c, int index, int value);

}  // namespace kc32
