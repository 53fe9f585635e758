// Macro code that reaches the configuration at run time: Query, Toggle and Set by name, the
// system-only forms by slot number (QueryInt ... ToggleInt), and the slot numbers themselves
// (cfgint, cfgstr). The call and expression compilers declare these entry points and reach
// them when they meet the forms.
#include <string>

#include "codegen/calls.h"
#include "codegen/code_buffer.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/builtins.h"
#include "symbols/symbols.h"
#include "ui/config_variables.h"

namespace kc32 {

namespace {

// Built-in commands behind the indexed forms, in the order QueryInt, QueryStr, SetInt, SetStr,
// ToggleInt.
constexpr int kIndexedCommandBase = 768;

// The one-byte slot operand of QUERYINT, QUERYSTR, SETINT, SETSTR and TOGGLE. A variable that
// has no slot of its kind (one of those kept only for old configurations) cannot be reached.
int slot_operand(Compilation& c, const ConfigVariable& v, std::string_view verb, std::string_view name) {
    const int index = v.type == kTypeString ? string_slot_index(v) : int_slot_index(v);
    if (index >= 0) return index;
    if (v.type == kTypeString)
        report_msg_here(c, Msg::InvalidConfigString);
    else
        report_msg_here(c, Msg::CannotDo, {verb, name});
    return 0;
}

void compile_query(Compilation& c, const ConfigVariable& v, const std::string& name) {
    const int by = v.flags & kCfgByCommand;
    if ((v.flags & kCfgNoQuery) || by == kCfgSetByCommand) report_msg_here(c, Msg::CannotDo, {"Query", name});
    if (v.flags & kCfgQueryByCommand) {
        next_token(c);
        emit_builtin(c, v.storage + ((v.flags & kCfgSetByCommand) ? 1 : 0));
        return;
    }
    const int index = slot_operand(c, v, "Query", name);
    next_token(c);
    if (v.type != kTypeString) {
        emit_opcode(c, QUERYINT);
        emit_byte(c, index);
        return;
    }
    // A string passed on to a call is kept in a temporary, out of reach of the next query.
    const bool argument = c.expr.argument_list;
    if (argument) {
        reserve_string_temp(c, 255);
        emit_push(c);
    }
    emit_opcode(c, QUERYSTR);
    emit_byte(c, index);
    if (argument) {
        emit_opcode(c, STSTR);
        emit_byte(c, 255);
    }
}

void compile_toggle(Compilation& c, const ConfigVariable& v, const std::string& name) {
    if (v.type != kTypeBool) report_msg_here(c, Msg::CannotDo, {"Toggle", name});
    const int index = slot_operand(c, v, "Toggle", name);
    next_token(c);
    emit_opcode(c, TOGGLE);
    emit_byte(c, index);
}

void compile_set(Compilation& c, const ConfigVariable& v, const std::string& name) {
    const int by = v.flags & kCfgByCommand;
    if ((v.flags & kCfgNoSet) || by == kCfgQueryByCommand) report_msg_here(c, Msg::CannotDo, {"Set", name});
    const int index = (v.flags & kCfgSetByCommand) ? 0 : slot_operand(c, v, "Set", name);
    next_token(c);
    expect_comma(c);
    if (v.flags & kCfgSetByCommand) {
        compile_numeric_value(c);
        emit_opcode(c, PUSHINT);
        emit_builtin(c, v.storage);
    } else if (v.type == kTypeString) {
        ExprDesc d;
        compile_string_expression(c, d);
        free_expr(d);
        emit_opcode(c, SETSTR);
        emit_byte(c, index);
    } else {
        compile_numeric_value(c);
        emit_opcode(c, SETINT);
        emit_byte(c, index);
    }
}

}  // namespace

int compile_config_command(Compilation& c, int kind) {
    const std::string name = c.lex.current.text;
    const ConfigVariable& v = find_config_variable(c);
    switch (kind) {
        case FORM_QUERY: compile_query(c, v, name); break;
        case FORM_TOGGLE: compile_toggle(c, v, name); break;
        case FORM_SET: compile_set(c, v, name); break;
        default: report_msg_here(c, Msg::InvalidConfigType); break;
    }
    return v.type;
}

int compile_indexed_config_command(Compilation& c, int kind) {
    if (kind < FORM_QUERY_INT || kind > FORM_TOGGLE_INT) {
        report_msg_here(c, Msg::InvalidConfigType);
        return kTypeNone;
    }
    compile_numeric_value(c);
    emit_opcode(c, PUSHINT);
    if (kind == FORM_SET_INT) {
        expect_comma(c);
        compile_numeric_value(c);
    } else if (kind == FORM_SET_STR) {
        expect_comma(c);
        ExprDesc d;
        compile_string_expression(c, d);
        free_expr(d);
    }
    emit_builtin(c, kIndexedCommandBase + (kind - FORM_QUERY_INT));
    return (kind == FORM_QUERY_STR || kind == FORM_SET_STR) ? kTypeString : kTypeInteger;
}

std::int32_t compile_config_index(Compilation& c, int keyword) {
    next_token(c);
    expect_lparen(c);
    const ConfigVariable& v = find_config_variable(c);
    int index = 0;
    if (keyword == tok::CfgStr) {
        index = string_slot_index(v);
        if (index < 0) report_msg_here(c, Msg::InvalidConfigString);
    } else {
        // A variable without an integer slot has no number to give.
        index = int_slot_index(v);
        if (index < 0) report_msg_here(c, Msg::InvalidConfigType);
    }
    if (index < 0) index = 0;
    next_token(c);
    expect_rparen(c);
    emit_literal(c, index);
    return index;
}

}  // namespace kc32
