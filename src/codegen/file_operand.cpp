// The file-name operand of binary blocks and #include: a string literal, or the same in
// brackets for a name relative to the directory of the main source file.
#include <string>

#include "codegen/declarations.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/files.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"

namespace kc32 {

bool parse_file_operand(Compilation& c, bool required, std::string& name) {
    name.clear();
    const bool bracketed = c.lex.current.code == tok::LBracket;
    if (bracketed) {
        next_token(c);
        name = directory_of(c.options.source_name);
    }
    if (c.lex.current.code != tok::StringLit) {
        // Without `required` there is simply no operand, even after a "[" (which stays read).
        if (required) report_msg_here(c, Msg::FilenameExpected);
        name.clear();
        return false;
    }
    name.append(c.lex.current.text, 0, static_cast<std::size_t>(c.lex.current.length));
    if (bracketed) {
        next_token(c);
        if (c.lex.current.code != tok::RBracket) report_expected(c, "']'");
    }
    return true;
}

}  // namespace kc32
