// Arguments of calls: each one checked against its parameter's type, compiled, and handed
// over in the parameter's passing mode.
#include "codegen/calls.h"
#include "codegen/code_buffer.h"
#include "codegen/declarations.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Both flags share the mode word with the passing mode, so pass_argument has to mask this one off
// before it can switch on the mode number.
constexpr int kModeEmpty = 0x8000;   // the argument may be left empty: -1 is passed
// With this flag set, the remaining low bits are a length and not a mode number: 0x4050 passes a
// buffer of 0x50, that is 80, characters.
constexpr int kModeBuffer = 0x4000;  // a fresh temporary of the given length is passed

// A named object a parameter expects.
struct ObjectKind {
    // The parameter's type code, matched whole by object_kind. Codes that differ in one bit, such
    // as 0x3000 and 0x3400, therefore need a row each.
    int type;
    int kind;
    std::string_view kind_name;  // for the address check
    std::string_view word;       // for the error
};

constexpr ObjectKind kObjectKinds[] = {
    {0x42, kKindProcedure, "function", "Proc"},
    {0x3000, kKindKeyDef, "keydef ptr", "KeyDef"},
    {0x3400, kKindKeyDef, "keydef ptr", "KeyDef"},
    {0x4000, kKindCmdMap, "cmdmap ptr", "CmdMap"},
    {0x4400, kKindCmdMap, "cmdmap ptr", "CmdMap"},
    {0x5000, kKindMenu, "menu", "Menu"},
    {0x6000, kKindData, "datadef ptr", "Data"},
    {0x6400, kKindData, "datadef ptr", "Data"},
    {0x7000, kKindHelp, "helpdef ptr", "Help"},
    {0x7400, kKindHelp, "helpdef ptr", "Help"},
};

// Null tells compile_argument that the type names no object, which it reports as a syntax error.
const ObjectKind* object_kind(int type) {
    for (const ObjectKind& k : kObjectKinds)
        if (k.type == type) return &k;
    return nullptr;
}

// Carries what compile_argument finds out about one argument to pass_argument, which picks the
// push instructions from it.
struct Argument {
    // Set when the default value stands in for the argument. There is then no variable whose
    // maximum length could be passed.
    bool omitted = false;
    std::string_view kind_name;
    const Symbol* variable = nullptr;  // the variable passed by reference
    // Starts as the parameter's own mode, but compile_argument may change it when the form of the
    // argument calls for another push.
    int mode = 0;
};

// The current name as a variable that is not a named constant, or null.
Symbol* current_variable(Compilation& c, bool members) {
    if (c.lex.current.code != tok::Identifier) return nullptr;
    Symbol* s = lookup_qualified(c, members);
    if (s == nullptr || s->kind != kKindVariable || (s->flags & SYM_CONSTANT)) return nullptr;
    return s;
}

// The address of a variable passed by reference (the slot of a by-reference parameter
// already holds it).
void pass_reference(Compilation& c, Symbol& s, Argument& arg) {
    next_token(c);
    if (s.type & kTypeHoldsReference)
        emit_load(c, s);
    else
        emit_address(c, s);
    // Remembered because modes 12, 13 and 16 pass the variable's maximum length after its address.
    arg.variable = &s;
}

void pass_integer_reference(Compilation& c, Symbol& s, Argument& arg) {
    s.flags |= SYM_VALUED | SYM_PLACED | SYM_DEFINED;  // the callee may assign it
    pass_reference(c, s, arg);
}

// A global object's image address as a 16-bit literal, patched once the object is placed.
void pass_object_address(Compilation& c, Symbol& s, Argument& arg, std::string_view kind_name) {
    arg.kind_name = kind_name;
    emit_opcode(c, LDLITINT);
    emit_reference_word(c, s, (s.flags & SYM_PLACED) != 0);
    // The literal is a signed 16-bit word, so an address such as 40000 does not fit. The check
    // goes by the spelling of kind_name: renaming a kind in kObjectKinds without changing it here
    // would silently drop its check.
    if ((s.address < -32768 || s.address > 32767) &&
        (kind_name == "menu integer ptr" || kind_name == "cmdmap ptr" || kind_name == "keydef ptr" ||
         kind_name == "helpdef ptr")) {
        const Token& t = c.lex.current;
        const std::string file =
            t.file >= 0 && static_cast<std::size_t>(t.file) < c.files.opened_names.size() ? std::string(c.files.opened_names[static_cast<std::size_t>(t.file)]) : std::string();
        report_msg_here(c, Msg::LdlitintOffset, {std::string_view(file), t.line, t.column, kind_name, s.address});
    }
    // The name stays the current token until here, because the message above takes its file, line
    // and column from it.
    next_token(c);
}

void compile_named_object(Compilation& c, const ObjectKind& k, Argument& arg) {
    Symbol* s = c.lex.current.code == tok::Identifier ? lookup_qualified(c, false) : nullptr;
    if (s == nullptr || s->kind != k.kind) {
        report_msg_here(c, Msg::TypeExpected, {k.word});
        return;
    }
    arg.kind_name = k.kind_name;
    // Such a parameter already contains the object's address, so its value is loaded and no image
    // address is patched in. Procedures and menus are excluded and go by image address in each
    // case.
    if (k.kind != kKindProcedure && k.kind != kKindMenu && (s->type & kTypeHoldsReference)) {
        // A parameter of the current procedure that holds such an object.
        emit_load(c, *s);
        next_token(c);
        return;
    }
    pass_object_address(c, *s, arg, k.kind_name);
}

// Emits the code that produces the argument's value or address but does not push it; that is left
// to pass_argument, which must follow directly.
void compile_argument(Compilation& c, int type, Argument& arg) {
    ExprDesc d;
    switch (type) {
        case 0x12: compile_numeric(c, d); return;
        case 0x24: compile_char_expression(c, d); return;
        case 0x28:
        case 0x428: compile_string_expression(c, d); return;
        case 0xC28: {
            Symbol* s = current_variable(c, true);
            if (s == nullptr || !is_string_class(s->type)) report_msg_here(c, Msg::Expected, {"String variable"});
            pass_reference(c, *s, arg);
            return;
        }
        case 0xC12: {
            Symbol* s = current_variable(c, true);
            if (s == nullptr || !is_integer_class(s->type)) report_msg_here(c, Msg::Expected, {"Integer variable"});
            pass_integer_reference(c, *s, arg);
            return;
        }
        // Takes a variable of either class. An integer is also marked as assigned, while a string
        // is passed without touching its flags.
        case 0x800: {
            Symbol* s = current_variable(c, true);
            if (s != nullptr && is_integer_class(s->type)) {
                pass_integer_reference(c, *s, arg);
                return;
            }
            if (s != nullptr && is_string_class(s->type)) {
                pass_reference(c, *s, arg);
                return;
            }
            report_msg_here(c, Msg::Expected, {"variable"});
            return;
        }
        case 0x100: {
            Symbol* s = c.lex.current.code == tok::Identifier ? lookup_qualified(c, false) : nullptr;
            if (s == nullptr || s->kind != kKindVariable || s->type != kTypeRecord)
                report_msg_here(c, Msg::TypeExpected, {"Register"});
            next_token(c);
            emit_address(c, *s);
            return;
        }
        case 0x5C12: {
            arg.kind_name = "menu integer ptr";
            Symbol* s = c.lex.current.code == tok::Identifier ? lookup_qualified(c, true) : nullptr;
            if (s != nullptr && s->kind == kKindMenu) {
                pass_object_address(c, *s, arg, arg.kind_name);
                return;
            }
            if (s == nullptr || s->kind != kKindVariable || (s->flags & SYM_CONSTANT) || !is_integer_class(s->type))
                report_msg_here(c, Msg::Expected, {"Integer variable"});
            next_token(c);
            emit_load_value(c, *s);
            // Clearing the low two bits and setting 4 turns mode 3 (PUSHINT) into 4 (PUSHLONG),
            // and 0x8003 into 0x8004, so kModeEmpty survives.
            arg.mode = (arg.mode & ~3) | 4;  // the value goes as a long, not as a word
            return;
        }
        default:
            if (const ObjectKind* k = object_kind(type)) {
                compile_named_object(c, *k, arg);
                return;
            }
            report_msg_here(c, Msg::SyntaxError);
            return;
    }
}

// The maximum length of the string variable just passed by reference.
void emit_maximum_length(Compilation& c, const Argument& arg) {
    if (arg.variable != nullptr && arg.variable->type == kTypeString) {
        // A string variable declared with its own size has a maximum length known at compile time.
        emit_literal(c, arg.variable->size);
    } else if (arg.variable != nullptr && arg.variable->type == 0xC28) {
        // A string that is itself a by-reference parameter has a length known only at run time. It
        // is read four bytes below the parameter's slot, which agrees with pushing the length
        // after the address on a stack that grows down.
        emit_load_at(c, *arg.variable, -4);
    } else {
        report_msg_here(c, Msg::SyntaxError);
    }
}

// A fresh temporary of `length` characters passed as a buffer by `instruction`.
void pass_buffer(Compilation& c, int instruction, int length) {
    // The position is taken before reserve_string_temp emits its instruction, so that the opcode
    // byte written there can be replaced by `instruction`. The length follows as a single byte,
    // which makes 255 the largest.
    const int at = c.code.position;
    reserve_string_temp(c, length);
    patch_byte(c, at, instruction);
    emit_byte(c, length);
}

void pass_argument(Compilation& c, const Argument& arg) {
    const int mode = arg.mode;
    // Tested before the switch, since a buffer's length could otherwise be taken for a mode
    // number.
    if (mode & kModeBuffer) {
        pass_buffer(c, PUSHSTRBUF, mode & ~(kModeBuffer | kModeEmpty));
        return;
    }
    switch (mode & ~kModeEmpty) {
        // Nothing is pushed: the value stays where compile_argument left it.
        case 1: break;
        case 2: emit_opcode(c, PUSHBYTE); break;
        case 3: emit_opcode(c, PUSHINT); break;
        case 4: emit_opcode(c, PUSHLONG); break;
        case 5: emit_opcode(c, PUSHSTRVAL); break;
        case 6: pass_buffer(c, PUSHCSTRVAL, 255); break;
        case 7:
        case 8:
        case 14:
        case 15: emit_push(c); break;
        // The two INC step over the string's two-byte length field, so the address passed is that
        // of the first character.
        case 11:
            emit_opcode(c, INC);
            emit_opcode(c, INC);
            emit_opcode(c, PUSHLONG);
            break;
        // Skips the length field as mode 11 does, then passes address and maximum length as mode
        // 12 does.
        case 13:
            emit_opcode(c, INC);
            emit_opcode(c, INC);
            [[fallthrough]];
        case 12:
            emit_opcode(c, PUSHLONG);
            // For an omitted argument no length is loaded, so PUSHINT pushes the default value
            // again: for type 0xC28 in mode 12, zero serves as both address and length.
            if (!arg.omitted) emit_maximum_length(c, arg);
            emit_opcode(c, PUSHINT);
            break;
        // Like mode 12, but without the exception for an omitted argument, so a parameter with
        // this mode must be written out.
        case 16:
            emit_push(c);
            emit_maximum_length(c, arg);
            emit_push(c);
            break;
        default: report_msg_here(c, Msg::SyntaxError); break;
    }
}

// The value of a parameter left out at the end of the list.
void emit_default(Compilation& c, std::string_view name, int type) {
    // The order of the tests matters, as a type can have several of these bits. 0x42 gives -1,
    // 0x12 and 0xC12 give 0, 0xC28 gives LDLITZERO, and 0x28 reaches the string literal.
    if (type & 0x40)
        emit_literal(c, -1);
    else if (type & 0x10)
        emit_literal(c, names_equal(name, "substr") ? 255 : 0);  // SubStr: to the end
    else if ((type & 0x20) && (type & 0x800))
        emit_opcode(c, LDLITZERO);
    else
        emit_string_literal(c, 0, "");
}

}  // namespace

// The first entry of `params` holds the number of parameters in its type field, and the parameters
// follow from index 1. `omissible` is how many of the last ones may be left out. The closing
// parenthesis is left for the caller.
void compile_arguments(Compilation& c, std::string_view name, int omissible, const ParamPair* params) {
    if (params == nullptr) return;
    // Saved and restored, not just cleared, because an argument may contain a call whose own list
    // is compiled by these functions.
    const bool saved = c.expr.argument_list;
    c.expr.argument_list = true;
    const int n = params[0].type;
    bool first_written = true;
    for (int i = 1; i <= n; ++i) {
        // Counts the current parameter too: with n = 3 and omissible = 1 it runs 3, 2, 1, so just
        // the third may be left out.
        const int remaining = n - i + 1;
        const int type = params[i].type;
        Argument arg;
        arg.mode = params[i].mode;
        // The parenthesis is not consumed, so once one parameter is left out the rest take this
        // branch as well.
        if (remaining <= omissible && c.lex.current.code == tok::RParen) {
            arg.omitted = true;
            emit_default(c, name, type);
        } else {
            if (!first_written) expect_comma(c);
            first_written = false;
            const int code = c.lex.current.code;
            // Reached after the comma has been read, so "(a,)" passes -1 for a last parameter with
            // kModeEmpty, while "(a)" gives an omissible one its default. A parenthesis counts as
            // empty for the last parameter alone, since earlier ones still need their commas.
            if ((arg.mode & kModeEmpty) && (code == tok::Comma || (code == tok::RParen && remaining == 1)))
                emit_literal(c, -1);
            else
                compile_argument(c, type, arg);
        }
        // Runs for defaults and empty arguments too, so that each parameter is handed over in its
        // own mode.
        pass_argument(c, arg);
    }
    c.expr.argument_list = saved;
}

// Differs from compile_arguments in that no parameter can be dropped from the end: each needs its
// comma, though one with kModeEmpty may be left blank.
void compile_procedure_arguments(Compilation& c, const ParamPair* params) {
    if (params == nullptr) return;
    const bool saved = c.expr.argument_list;
    c.expr.argument_list = true;
    const int n = params[0].type;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) expect_comma(c);
        const ParamPair p = params[i];
        // A shortcut for the plain integer parameter. It must stay in step with what
        // compile_argument and pass_argument emit for this type and mode.
        if (p.type == kTypeInteger && p.mode == kPassInteger) {
            // What compile_argument and pass_argument do with it: its value, pushed.
            ExprDesc d;
            compile_numeric(c, d);
            emit_push(c);
            continue;
        }
        Argument arg;
        arg.mode = p.mode;
        const int code = c.lex.current.code;
        if ((arg.mode & kModeEmpty) && (code == tok::Comma || (code == tok::RParen && i == n)))
            emit_literal(c, -1);
        else
            compile_argument(c, p.type, arg);
        pass_argument(c, arg);
    }
    c.expr.argument_list = saved;
}

}  // namespace kc32
