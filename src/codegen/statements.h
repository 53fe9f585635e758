// Statements of a body: the statement loop with its terminators, assignments, labels,
// control flow and calls. Each entry starts on the statement's first token and ends on the
// first token after it.
#pragma once

#include "diagnostics/report.h"

namespace kc32 {

struct Compilation;
struct Symbol;

// Statements until a token that ends a statement list in the current declaration context;
// that token stays current for the caller to check.
void compile_statements(Compilation& c);
// True when the current token ends a statement list in the current declaration context.
bool at_statement_terminator(const Compilation& c);

// `name = value` (or an indexed form) with the name current; returns the target, null when
// no variable was found.
Symbol* compile_assignment_statement(Compilation& c);
// The same with the name current and already looked up as `named` (null when not found).
Symbol* compile_assignment_to(Compilation& c, Symbol* named);
// Type mismatch (302) at `pos` when the two types are of different classes.
void check_same_class(Compilation& c, SourcePos pos, int expected, int actual);

// The command of a key definition or menu entry: a procedure or menu of the global table,
// else a built-in, else error 335.
void compile_command(Compilation& c);

}  // namespace kc32
