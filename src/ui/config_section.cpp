#include "ui/config_section.h"

#include <array>
#include <string>

#include "codegen/code_buffer.h"
#include "codegen/codegen_state.h"
#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "codegen/preprocessor.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/format.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "platform/ascii_case.h"
#include "symbols/symbols.h"
#include "ui/config_area.h"
#include "ui/config_variables.h"

namespace kc32 {

namespace {

// MouseBlockType takes only these words, whose values 1, 2, 4 and 8 are stored as 0 to 3.
constexpr std::array<std::string_view, 4> kMouseBlockWords = {"_INCLUSIVE_", "_NON_INCLUSIVE_", "_LINE_", "_COLUMN_"};

int mouse_block_code(std::int32_t value) {
    switch (value) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        default: return -1;
    }
}

void assign_integer(Compilation& c, const ConfigVariable& v) {
    const bool mouse_block = names_equal(v.name, "MouseBlockType");
    if (mouse_block && word_index(c, kMouseBlockWords) < 0) report_msg_here(c, Msg::UnrecognizedMouseBlockType);
    const SourcePos at = current_pos(c);
    const int errors = c.diag.error_count;
    std::int32_t value = constant_expression(c);
    // A value that could not be evaluated has been reported; its stand-in 0 is not checked.
    if (c.diag.error_count > errors) return;
    if (mouse_block) {
        value = mouse_block_code(value);
        if (value < 0) report_msg_at(c, at, Msg::UnrecognizedMouseBlockType);
    }

    const IntSlot* slot = int_slot_index(v) >= 0 ? int_slot_at(v.storage) : nullptr;
    bool ranged = v.type == kTypeBool;
    int low = 0, high = 1;
    if (slot != nullptr && slot->ranged) {
        ranged = true;
        low = slot->min;
        high = slot->max;
    }
    if (ranged && (value < low || value > high)) {
        report_msg_at(c, at, Msg::ValueOutOfRange);
        print_text(c, format_message("min %d  max %d  actual %d\n", {low, high, value}));
    }
    // Stored as given, also after a range error.
    if (slot != nullptr) put_area_u16(c.config.area, slot->offset, value & 0xFFFF);
}

// A KbdPath value ends in a separator; one that fills the slot loses its last character to it.
void end_with_separator(Compilation& c, SourcePos at, std::string& text, int max_length) {
    if (text.empty() || text.back() == '\\' || text.back() == '/') return;
    if (static_cast<int>(text.size()) >= max_length) {
        report_string_truncated(c, at);
        text.resize(static_cast<std::size_t>(max_length - 1));
    }
    text.push_back('\\');
}

void assign_string(Compilation& c, const ConfigVariable& v) {
    const SourcePos at = current_pos(c);
    std::string text;
    constant_string(c, text);
    const int index = string_slot_index(v);
    const StringSlot* slot = index >= 0 ? &string_slots()[static_cast<std::size_t>(index)] : nullptr;
    const int max_length = slot != nullptr ? slot->max_length : 0;
    if (static_cast<int>(text.size()) > max_length) {
        report_string_truncated(c, at);
        text.resize(static_cast<std::size_t>(max_length));
    }
    if (slot == nullptr) return;
    if (names_equal(v.name, "KbdPath")) end_with_separator(c, at, text, max_length);
    if (names_equal(v.name, "DefaultExt"))
        for (char& ch : text) ch = ascii_lower(ch);
    put_string_slot(c.config.area, *slot, text);
}

// `Name = value`.
void compile_config_assignment(Compilation& c) {
    const ConfigVariable& v = find_config_variable(c);
    if (v.flags & (kCfgNotInSection | kCfgByCommand)) report_msg_here(c, Msg::OptionNotInConfig);
    next_token(c);
    expect_equal(c);
    switch (v.type) {
        case kTypeBool:
        case kTypeInteger: assign_integer(c, v); break;
        case kTypeString: assign_string(c, v); break;
        default: report_msg_here(c, Msg::InvalidConfigType); break;
    }
}

}  // namespace

void compile_config_section(Compilation& c) {
    // In system mode -c compiles the section into the copy without having it written.
    if (!(c.system_mode && c.options.config_in_system)) {
        c.config.config_present = true;
        // The area heads the compiled file, so nothing may stand in the image before it.
        if (c.code.position != 0) report_msg_here(c, Msg::DeclarationsBeforeConfig);
    }
    // The values are evaluated as constants and their code is taken out of the image again:
    // a section produces no code, so a source of settings alone has no interface to write.
    const bool code_produced = c.driver.code_produced;
    const SourcePos start = current_pos(c);
    next_token(c);
    const int context = c.gen.decl_context;
    c.gen.decl_context = kContextConfig;
    progress_dot(c);
    for (;;) {
        const int code = c.lex.current.code;
        if (code == tok::EndConfig) break;
        if (code == tok::EndOfFile) {
            report_eof_in(c, current_pos(c), "'config'", start.line, start.column);
            return;
        }
        if (code == tok::Constant)
            compile_constant_declaration(c, false);
        else if (code == tok::Hash)
            compile_directive(c);
        else
            compile_config_assignment(c);
    }
    next_token(c);
    close_scope(c, false);
    c.gen.decl_context = context;
    c.driver.code_produced = code_produced;
}

}  // namespace kc32
