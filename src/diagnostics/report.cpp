/*
 * Turns numbered diagnostics into console lines and keeps the run's counters and exit severity.
 * The convenience functions choose a position and a catalogue entry, format the text, and all end
 * in report_at, which filters, labels, prints and counts. A fatal number leaves report_at by
 * throwing FatalStop, so callers must not rely on code after such a report being reached, yet must
 * cope with a return when the report level is 1 or the run is closing.
 */
#include "diagnostics/report.h"

#include <cstdio>

#include "compilation.h"
#include "diagnostics/console.h"
#include "platform/ascii_case.h"

namespace kc32 {

namespace {

constexpr int kLabelWidth = 7;
constexpr std::size_t kPositionWidth = 12;

SourcePos current_token_pos(const Compilation& c) {
    return {c.lex.current.column, c.lex.current.line, c.lex.current.file};
}

// The 13-character label field: label padded to 7, a space, 4 digits, a space.
std::string label_field(std::string_view label, int shown) {
    char buf[32];
    // The label is a view without a promised terminator, so its length is passed as the precision.
    // "Error" with 2229 gives "Error   2229 ".
    std::snprintf(buf, sizeof buf, "%-*.*s %04d ", kLabelWidth, static_cast<int>(label.size()), label.data(),
                  shown % 10000);
    return buf;
}

// The 12-character position field: " (line,column)" is formatted into a 12-byte field with
// its terminator, so at most 11 characters survive, and padded with spaces to 12.
std::string position_field(int line, int column) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " (%d,%d)", line, column);
    std::string field(buf);
    if (field.size() > kPositionWidth - 1) field.resize(kPositionWidth - 1);
    field.resize(kPositionWidth, ' ');
    return field;
}

}  // namespace

int warning_switch_index(int number) {
    // Starting at 1 keeps row 0 out of reach: callers get either a real switch or -1.
    for (std::size_t i = 1; i < kWarningSwitches.size(); ++i)
        if (kWarningSwitches[i].number == number) return static_cast<int>(i);
    return -1;
}

int warning_switch_by_name(std::string_view name) {
    for (std::size_t i = 1; i < kWarningSwitches.size(); ++i)
        if (equal_no_case(kWarningSwitches[i].name, name)) return static_cast<int>(i);
    return -1;
}

// The number decides everything: below 100 is a note, 100 to 199 a warning, 200 and up an error,
// and 300 and up is also fatal at report level 2. Only numbers below 200 can be silenced, and a
// silenced one returns before it prints or counts anything.
void report_at(Compilation& c, std::string_view message, int column, int line, int file, int number) {
    Diagnostics& d = c.diag;
    if (number < 200) {
        int index = warning_switch_index(number);
        if (index < 0) {
            // This nested report carries 347, which is above 200, so it skips this lookup and
            // cannot recurse again. At level 2 it throws unless the run is closing; otherwise row
            // 0, which stays on, lets the first message through.
            report_internal(c, message_entry(Msg::WarningIndexOutOfRange).text);
            index = 0;
        }
        if (!d.switch_on[static_cast<std::size_t>(index)]) return;
    }
    // Has to come before the label, as it leaves a line break owed that print_after_pending then
    // settles.
    if (file != d.shown_file) show_file(c, file);

    std::string_view label = "Note";
    int shown = number;
    int severity = 0;
    // At level 1 an error is shown as a warning: 229 reads "Warning 1229" instead of "Error 2229"
    // and raises the exit code to 1, not 2.
    if (number >= 200 && d.report_level == 1) {
        label = "Warning";
        shown = number + 1000;
        severity = 1;
    } else if (number >= 200) {
        label = "Error";
        shown = number + 2000;
        severity = 2;
    } else if (number >= 100) {
        label = "Warning";
        shown = number + 1000;
        severity = 1;
    }
    print_after_pending(c, label_field(label, shown));
    // The severity only rises, and is stored before the throw below so that a fatal report still
    // sets the exit code.
    if (d.highest_severity < severity) d.highest_severity = severity;
    print_text(c, position_field(line, column));
    print_line(c, message);
    c.console.line_break_pending = false;

    // With 256 diagnostics already counted, the next one is still printed in full before the limit
    // message follows.
    if (d.message_count >= kMessageLimit) {
        print_line(c, "Too many warnings/errors");
        // From here on the limit's own number is tested, not that of the diagnostic, which may
        // have been a mere note.
        number = message_entry(Msg::MessageLimit).number;
        // The run stops here without writing anything, whatever the diagnostic was: it has
        // failed, and ends like every failed run (exit code 2, an outdated compiled file removed).
        d.highest_severity = 2;
    }
    // Thrown only after the message is in the console buffer; the counters below are then left
    // unchanged.
    if (number >= 300 && d.report_level == 2 && !d.closing) throw FatalStop{};
    // Tests the number, not the label, so errors shown as warnings at level 1 count too.
    if (number >= 200) ++d.error_count;
    ++d.message_count;
}

void report_here(Compilation& c, std::string_view message, int number) {
    SourcePos p = current_token_pos(c);
    report_at(c, message, p.column, p.line, p.file, number);
}

// Passing the file already shown makes the comparison in report_at equal, so no heading is
// printed.
void report_general(Compilation& c, std::string_view message, int number) {
    report_at(c, message, 0, 0, c.diag.shown_file, number);
}

void report_internal(Compilation& c, std::string_view message) { report_here(c, message, 347); }

void report_msg_at(Compilation& c, SourcePos pos, Msg id, std::initializer_list<FormatArg> args) {
    const MessageEntry& e = message_entry(id);
    report_at(c, format_message(e.text, args), pos.column, pos.line, pos.file, e.number);
}

void report_msg_here(Compilation& c, Msg id, std::initializer_list<FormatArg> args) {
    report_msg_at(c, current_token_pos(c), id, args);
}

void report_msg_general(Compilation& c, Msg id, std::initializer_list<FormatArg> args) {
    report_msg_at(c, SourcePos{0, 0, c.diag.shown_file}, id, args);
}

void report_unexpected_eof(Compilation& c) { report_msg_here(c, Msg::UnexpectedEndOfFile); }

void report_invalid_character(Compilation& c, int ch) {
    // Only printable ASCII is shown as itself: a control byte (an escape above all) or a byte of
    // a multi-byte character must never reach the terminal raw. Its code tells which it was.
    char text = ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
    // The view points at a local character, which is enough because the text is formatted before
    // the call returns.
    report_msg_here(c, Msg::InvalidCharacter, {std::string_view(&text, 1), ch});
}

void report_eof_in(Compilation& c, SourcePos at, std::string_view what, int line, int column) {
    report_msg_at(c, at, Msg::EndOfFileIn, {what, line, column});
}

// Chooses the message by token code: 0 is reported as an invalid character, 89 as the end of the
// file, and the rest as a syntax error. It does not read on to another token.
void report_unexpected_token(Compilation& c) {
    switch (c.lex.current.code) {
        case 0: {
            std::string_view t = c.lex.current.text;
            // The cast keeps bytes from 0x80 up positive where char is signed, so the code shown
            // is 0 to 255.
            report_invalid_character(c, t.empty() ? 0 : static_cast<unsigned char>(t[0]));
            break;
        }
        case 89:
            report_unexpected_eof(c);
            break;
        default:
            report_msg_here(c, Msg::SyntaxError);
            break;
    }
}

void report_type_mismatch(Compilation& c) { report_msg_here(c, Msg::TypeMismatchError); }
void report_type_mismatch_at(Compilation& c, SourcePos pos) { report_msg_at(c, pos, Msg::TypeMismatchError); }
void report_too_few_parameters(Compilation& c) { report_msg_here(c, Msg::TooFewParameters); }
void report_undefined_symbol(Compilation& c, std::string_view name) {
    report_msg_here(c, Msg::UndefinedSymbol, {name});
}
void report_undefined_symbol_at(Compilation& c, SourcePos pos, std::string_view name) {
    report_msg_at(c, pos, Msg::UndefinedSymbol, {name});
}
void report_unknown_keyword(Compilation& c) {
    report_msg_here(c, Msg::UnknownKeyword, {std::string_view(c.lex.current.text)});
}
void report_out_of_memory(Compilation& c) { report_msg_general(c, Msg::OutOfMemory); }
void report_code_too_long(Compilation& c) { report_msg_here(c, Msg::MacroTooLong); }
void report_string_truncated(Compilation& c, SourcePos pos) { report_msg_at(c, pos, Msg::StringTruncated); }
void report_duplicate_identifier(Compilation& c, SourcePos pos, std::string_view name) {
    report_msg_at(c, pos, Msg::DuplicateIdentifier, {name});
}
void report_duplicate_key(Compilation& c, SourcePos pos) { report_msg_at(c, pos, Msg::DuplicateKey); }
void report_reserved_word(Compilation& c, SourcePos pos, std::string_view name) {
    report_msg_at(c, pos, Msg::ReservedKeyword, {name});
}
void report_redeclaration(Compilation& c, SourcePos pos, std::string_view name) {
    report_msg_at(c, pos, Msg::ErrorInRedeclarationOf, {name});
}

// The -1 for an unknown name can be passed straight to set_warning_switch, which ignores it.
int find_warning_switch(Compilation& c, std::string_view name) {
    int index = warning_switch_by_name(name);
    if (index < 0) report_msg_here(c, Msg::UnknownWarningParameter, {name});
    return index;
}

void set_warning_switch(Compilation& c, int index, int value) {
    // Refusing 0 keeps row 0 on, which report_at relies on when it falls back to it.
    if (index <= 0 || static_cast<std::size_t>(index) >= c.diag.switch_on.size()) return;
    c.diag.switch_on[static_cast<std::size_t>(index)] = value != 0;
}

}  // namespace kc32
