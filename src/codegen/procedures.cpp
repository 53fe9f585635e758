// Procedures: the heading with its return type and parameter list, the body, and the
// forward, public and protected forms that reuse the heading.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/bodiless_frame.h"
#include "codegen/code_buffer.h"
#include "codegen/declarations.h"
#include "codegen/expressions.h"
#include "codegen/map_file.h"
#include "codegen/statements.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/tokens.h"
#include "symbols/declare_inline.h"
#include "symbols/symbol_hooks.h"
#include "symbols/symbols.h"
#include "ui/help_sections.h"

namespace kc32 {

namespace {

// The modifier words after a parameter's ":", in lookup order, with their passing modes.
constexpr std::array<std::string_view, 8> kModifierWords = {"byte",   "word",      "long",   "strval",
                                                            "strptr", "strptrref", "strref", "cstrval"};
constexpr std::array<int, 8> kModifierModes = {kPassByte,   kPassWord,      kPassLong,   kPassStrVal,
                                               kPassStrPtr, kPassStrPtrRef, kPassStrRef, kPassCStrVal};

// Reports `id` about `name` at `at`; out of line, as it is rare and its argument list would
// make the headings that report nothing save and restore more.
[[gnu::noinline]] void report_name_at(Compilation& c, SourcePos at, Msg id, std::string_view name) {
    report_msg_at(c, at, id, {name});
}

struct ParamType {
    int type;
    int kind;
};

// The type of one parameter, from its type words; the current token moves past them.
[[gnu::always_inline]] inline ParamType read_param_type(Compilation& c) {
    const int code = c.lex.current.code;
    ParamType t{0, kKindVariable};
    if (code == tok::Var) {
        next_token(c);
        if (c.lex.current.code == tok::String)
            t.type = kTypeVarString;
        else if (c.lex.current.code == tok::Integer)
            t.type = kTypeVarInteger;
    } else if (code == tok::String) {
        t.type = kTypeStringParam;
    } else if (code == tok::Integer) {
        t.type = kTypeInteger;
    } else if (c.system_mode) {
        switch (code) {
            case tok::KeyDef: t = {kTypeKeyDefParam, kKindKeyDef}; break;
            case tok::CmdMap: t = {kTypeCmdMapParam, kKindCmdMap}; break;
            case tok::HelpDef: t = {kTypeHelpDefParam, kKindHelp}; break;
            case tok::DataDef: t = {kTypeDataDefParam, kKindData}; break;
            default: break;
        }
    }
    if (t.type == 0) report_msg_here(c, Msg::InvalidParameterType);
    next_token(c);
    return t;
}

// How a parameter of `type` is passed when no modifier says otherwise. DLL and binary
// blocks pass integers as longs and string variables by reference.
int default_passing_mode(int type, bool external) {
    switch (type) {
        case kTypeInteger: return external ? kPassLong : kPassInteger;
        case kTypeVarInteger: return external ? kPassLong : kPassVarInteger;
        case kTypeStringParam: return external ? kPassLong : kPassString;
        case kTypeVarString: return external ? kPassStrRef : kPassVarString;
        default: return kPassInteger;  // table-typed parameters
    }
}

// The modifier word after ":"; the reference forms cannot be written and become "strptr".
int read_modifier(Compilation& c) {
    const SourcePos at = current_pos(c);
    const std::string word = c.lex.current.text;
    int mode = kModifierModes[static_cast<std::size_t>(expect_word_from(c, kModifierWords))];
    if (mode == kPassStrRef || mode == kPassStrPtrRef) {
        report_msg_at(c, at, Msg::IncompatibleModifier, {word});
        mode = kPassStrPtr;
    }
    return mode;
}

// A parameter of a forward heading. Its scope closes with the heading and says nothing, so the
// first few get no Symbol: the current name is checked as declaring it would check it (a
// reserved word, a built-in's name, a name already taken), against the names before it. The
// later ones are declared in the local table as usual and are checked against the first few
// as well, so that a long list costs no more than the table.
[[gnu::always_inline]] inline Symbol* declare_forward_parameter(Compilation& c, std::size_t index) {
    std::array<TokenText, kUnkeptParameters>& names = c.decl.forward_names;
    const TokenText& text = c.lex.current.text;
    const std::string_view name = text;
    const SourcePos at = current_pos(c);
    const auto earlier = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            if (names_equal(names[i], name)) return true;
        return false;
    };
    if (index >= kUnkeptParameters) {
        check_not_keyword(c);
        bool existed = false;
        Symbol* s = declare_symbol(c, existed, at, 0, c.symbols.local, name);
        if (!existed && earlier(kUnkeptParameters)) report_name_at(c, at, Msg::DuplicateIdentifier, name);
        return s;
    }
    if (c.lex.current.code != tok::Identifier) check_not_keyword(c);  // the call only when it reports
    if (builtin_reserves_name(c, name)) report_name_at(c, at, Msg::ReservedKeyword, name);
    if (index != 0 && earlier(index)) report_name_at(c, at, Msg::DuplicateIdentifier, name);
    // A word is copied in a few loads that stay within its bytes.
    if (name.empty())
        names[index].clear();
    else
        names[index].assign_word(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return nullptr;
}

// The (type, mode) pair of one parameter, with its Symbol (null for a forward heading's first
// ones), as the loop below reads it.
struct ReadParam {
    Symbol* symbol;
    ParamPair pair;
};

// One parameter: its type words, its name (declared, or only checked where `unkept`) and its
// modifier. The current token moves past them.
[[gnu::always_inline]] inline ReadParam read_parameter(Compilation& c, bool unkept, bool external, std::size_t index) {
    const ParamType t = read_param_type(c);
    bool existed = false;
    Symbol* s = unkept ? declare_forward_parameter(c, index) : declare_current_inline(c, existed, 0);
    if (s != nullptr) {
        s->kind = t.kind;
        s->type = t.type;
        s->flags = kInitialisedFlags | (external ? SYM_REFERENCED : 0);
    }
    if (c.lex.current.code == tok::Identifier) [[likely]]
        next_token(c);
    else
        expect_identifier(c, "variable");
    int mode = default_passing_mode(t.type, external);
    if (c.lex.current.code == tok::Colon) {
        next_token(c);
        mode = read_modifier(c);
    }
    return {s, ParamPair{t.type, mode}};
}

// After a parameter: true when a comma announces another one.
bool another_parameter(Compilation& c) {
    if (c.lex.current.code != tok::Comma) return false;
    next_token(c);
    if (c.lex.current.code == tok::RParen) report_msg_here(c, Msg::SyntaxError);
    return true;
}

// Slots of one parameter: a `var string` takes two, its maximum length in the one below its
// address.
int slot_bytes(int type) { return type == kTypeVarString ? 8 : 4; }

// The list read into `pairs` (from pairs[1] on; pairs[0] gets the count):
// `previous` itself when it holds the same pairs, as a body repeating its forward heading's
// list does, else a copy in the run's store.
[[gnu::always_inline]] inline ParamDescriptorList keep_pairs(Compilation& c, std::span<ParamPair> pairs,
                                                              ParamDescriptorList previous) {
    pairs[0] = ParamPair{static_cast<std::int32_t>(pairs.size() - 1), 0};
    if (std::ranges::equal(pairs, previous)) return previous;  // takes no new storage
    const std::span<ParamPair> stored = c.symbols.param_lists.allocate(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) stored[i] = pairs[i];
    return stored;
}

// Room for more pairs of a forward heading's list: its vector only grows.
[[gnu::noinline]] void grow_heading_pairs(std::vector<ParamPair>& pairs) {
    pairs.resize(std::max<std::size_t>(16, 2 * pairs.size()));
}

// The parameters of a forward heading read where no local name is visible: the first ones
// keep no Symbol, and none gets a slot (they close with the heading), so only the size counts.
// The pairs go into a vector kept at its size from heading to heading, pair 0 left for the
// count. Built into the forward heading's compiler; read_unkept_parameters is its copy for
// the others.
[[gnu::always_inline]] inline int read_unkept_parameters_inline(Compilation& c, ParamDescriptorList& list,
                                                                ParamDescriptorList previous) {
    std::vector<ParamPair>& pairs = c.decl.heading_pairs;
    std::size_t count = 0;
    int size = 0;
    while (c.lex.current.code != tok::RParen) {
        const ParamPair pair = read_parameter(c, true, false, count).pair;
        if (++count >= pairs.size()) grow_heading_pairs(pairs);
        pairs[count] = pair;
        size += slot_bytes(pair.type);
        if (!another_parameter(c)) break;
    }
    list = count == 0 ? ParamDescriptorList{} : keep_pairs(c, std::span<ParamPair>(pairs.data(), count + 1), previous);
    return size;
}
int read_unkept_parameters(Compilation& c, ParamDescriptorList& list, ParamDescriptorList previous) {
    return read_unkept_parameters_inline(c, list, previous);
}

// compile_parameter_list, built into the two heading compilers. The slots are numbered from
// +12 upwards starting with the last parameter, a `var string` taking two and addressed by the
// higher one.
[[gnu::always_inline]] inline int read_parameter_list(Compilation& c, ParamDescriptorList& list,
                                                      ParamDescriptorList previous) {
    const bool external = c.decl.external_block;
    // A forward heading read where no local name is visible keeps no parameter Symbol.
    if (c.symbols.reading_forward && !external && c.symbols.local.empty())
        return read_unkept_parameters(c, list, previous);
    std::vector<HeadingParam>& params = c.decl.heading_params;
    params.clear();
    // A body mostly repeats its forward heading's list: each pair is compared with the one
    // before it as it is read, and a list found equal is that list itself.
    bool same = !previous.empty();
    while (c.lex.current.code != tok::RParen) {
        const ReadParam p = read_parameter(c, false, external, params.size());
        params.push_back(HeadingParam{p.symbol, p.pair.type, p.pair.mode});
        same = same && params.size() < previous.size() && previous[params.size()] == p.pair;
        if (!another_parameter(c)) break;
    }
    if (params.empty()) {
        list = {};
        return 0;
    }
    if (same && previous.size() == params.size() + 1) {
        list = previous;  // a redeclaration as before takes no new storage
    } else {
        const std::span<ParamPair> stored = c.symbols.param_lists.allocate(params.size() + 1);
        stored[0] = ParamPair{static_cast<std::int32_t>(params.size()), 0};
        for (std::size_t i = 0; i < params.size(); ++i) stored[i + 1] = ParamPair{params[i].type, params[i].mode};
        list = stored;
    }
    int offset = kFirstParamOffset;
    for (auto it = params.rbegin(); it != params.rend(); ++it) {
        it->symbol->address = offset + slot_bytes(it->type) - 4;
        offset += slot_bytes(it->type);
    }
    return offset - kFirstParamOffset;
}

}  // namespace

int compile_parameter_list(Compilation& c, ParamDescriptorList& list, ParamDescriptorList previous) {
    return read_parameter_list(c, list, previous);
}

namespace {

// `public` or `protected`: a procedure heading whose new Symbol is public.
void compile_public_procedure(Compilation& c, int extra_flags) {
    const SourcePos at = current_pos(c);
    next_token(c);
    const bool was_public = c.symbols.reading_public;
    c.symbols.reading_public = true;
    Symbol* p = compile_procedure_heading(c);
    c.symbols.reading_public = was_public;
    p->flags |= SYM_REFERENCED | extra_flags;
    if (!c.system_mode && !p->params.empty()) report_msg_at(c, at, Msg::PublicParameters);
}

// declare_global_object for a procedure's heading, built into the two heading compilers.
// `name` is set to the name as the heading spells it: the Symbol's own name when spelt alike
// (always so for a new Symbol), else `spelling`, which then gets a copy.
[[gnu::always_inline]] inline Symbol* declare_procedure(Compilation& c, int type, bool& existed, const std::string*& name,
                                                        std::string& spelling) {
    const SourcePos pos = current_pos(c);
    Symbol* s = declare_current_inline(c, existed, kDeclareGlobal | kDeclareQuiet);
    name = &s->name;
    if (existed) {
        if (s->kind != kKindProcedure || s->type != type)
            report_name_at(c, pos, Msg::ErrorInRedeclarationOf, c.lex.current.text);
        if (!c.symbols.reading_forward) {
            if (s->flags & (SYM_PLACED | SYM_DEFINED))
                report_name_at(c, pos, Msg::DuplicateIdentifier, c.lex.current.text);
            resolve_object_references(c, *s);
            s->file = pos.file;
            s->line = pos.line;
            s->column = pos.column;
        }
        // Mostly the name is spelt as where it was declared first.
        if (const std::string_view text = c.lex.current.text; !SymbolIndex::same_spelling(s->name, text)) {
            spelling.assign(text);
            name = &spelling;
        }
    } else {
        s->kind = kKindProcedure;
        s->type = type;
        s->flags = c.symbols.reading_public ? SYM_PUBLIC : 0;
    }
    next_token(c);
    return s;
}

bool is_pascal_word(std::string_view word) { return names_equal(word, "pascal") || names_equal(word, "_pascal"); }

// True when `list` is `previous`: a list that repeats the previous one views the same pairs
// (compile_parameter_list), and any other list is compared pair by pair.
bool same_list(ParamDescriptorList previous, ParamDescriptorList list) {
    return (previous.data() == list.data() && previous.size() == list.size()) || std::ranges::equal(previous, list);
}

// A forward heading outside DLL and binary blocks: the name and the parameter list are
// declared and checked, and no byte is written. Where even the entry and exit sequence it
// takes back would not fit, the body's way is taken, which reports the full image.
[[gnu::always_inline]] inline Symbol* read_forward_heading(Compilation& c, int return_type) {
    DeclState& d = c.decl;
    expect_keyword(c, tok::Proc);
    const SourcePos name_pos = current_pos(c);
    bool existed = false;
    const std::string* name = nullptr;
    Symbol* p = declare_procedure(c, return_type, existed, name, d.heading_name);
    p->flags |= SYM_CCALL;
    d.procedure = p;

    const ParamDescriptorList previous = p->params;
    expect_lparen(c);
    // The heading is read as a forward one outside DLL and binary blocks: where no local name
    // is visible its parameters keep no Symbol.
    p->size = c.symbols.local.empty() ? read_unkept_parameters_inline(c, p->params, previous)
                                      : read_parameter_list(c, p->params, previous);
    expect_rparen(c);

    const CodeBuffer& b = c.code;
    const bool bodiless = b.storage && b.position >= 0 && b.position <= b.capacity - bare_frame_size(p->size);
    if (!bodiless) begin_procedure(c, p->size);
    if (existed && !same_list(previous, p->params))
        report_name_at(c, name_pos, Msg::ErrorInRedeclarationOf, *name);
    if (bodiless)
        bodiless_frame(c, p->size);
    else
        end_procedure(c, return_type, *name);
    return p;
}

// read_forward_heading where a procedure heading is read as a forward one (`forward public`,
// and `forward integer proc` or `forward string proc`).
[[gnu::noinline]] Symbol* compile_forward_heading(Compilation& c, int return_type) {
    return read_forward_heading(c, return_type);
}

}  // namespace

Symbol* compile_procedure(Compilation& c, int return_type) {
    DeclState& d = c.decl;
    const bool forward = c.symbols.reading_forward;
    const bool external = d.external_block;
    if (forward && !external) return compile_forward_heading(c, return_type);
    const int context = c.gen.decl_context;
    // Only a heading with a body puts code in the image, so only its lines are recorded.
    const bool debug = c.options.debug_info && !forward && !external;
    if (debug) debug_record_line(c, c.code.position, c.lex.current.line);
    expect_keyword(c, tok::Proc);

    int convention = SYM_CCALL;
    if (external && c.lex.current.code == tok::Identifier && is_pascal_word(c.lex.current.text)) {
        next_token(c);
        convention = 0;
    }
    // The name as this heading spells it, for its reports, its end and the map.
    const SourcePos name_pos = current_pos(c);
    const int name_source = c.lex.current.debug_entry;
    bool existed = false;
    const std::string* spelt = nullptr;
    Symbol* p = declare_procedure(c, return_type, existed, spelt, d.heading_name);
    const std::string& name = *spelt;
    p->flags |= convention;
    d.procedure = p;

    const ParamDescriptorList previous = p->params;
    expect_lparen(c);
    p->size = read_parameter_list(c, p->params, previous);
    expect_rparen(c);

    begin_procedure(c, p->size);
    if (existed && (external || !same_list(previous, p->params)))
        report_name_at(c, name_pos, Msg::ErrorInRedeclarationOf, name);

    if (!forward && !external) {
        c.gen.decl_context = kContextProcedure;
        p->flags |= SYM_PLACED | SYM_DEFINED;
        p->address = d.entry;
        progress_dot(c, c.console);
        if (debug) debug_begin_procedure(c, *p, name_source);
        if (starts_local_declaration(c.lex.current.code)) compile_local_declarations(c);
        compile_statements(c);
    }
    if (debug) debug_record_line(c, c.code.position, c.lex.current.line);
    end_procedure(c, return_type, name);
    // Without a map file (no slot) the call would write nothing.
    if (!forward && !external && c.map.slot >= 0) map_entry(c, d.frame_size, d.code_length, name, kMapProc);
    if (debug) debug_end_procedure(c, *p, d.code_length);
    c.gen.decl_context = context;
    return p;
}

Symbol* compile_procedure_heading(Compilation& c) {
    switch (c.lex.current.code) {
        case tok::Proc:
            return compile_procedure(c, kTypeNone);
        case tok::Integer:
            next_token(c);
            return compile_procedure(c, kTypeInteger);
        case tok::String:
            next_token(c);
            return compile_procedure(c, kTypeString);
        default:
            report_msg_here(c, Msg::IntegerStringOrProcExpected);
            next_token(c);
            return compile_procedure(c, kTypeNone);
    }
}

void compile_forward(Compilation& c) {
    const int position = c.code.position;
    next_token(c);
    const bool was_forward = c.symbols.reading_forward;
    c.symbols.reading_forward = true;
    switch (c.lex.current.code) {
        case tok::Proc:
            // The usual heading goes to its compiler straight away.
            if (!c.decl.external_block) {
                read_forward_heading(c, kTypeNone);
                break;
            }
            compile_procedure_heading(c);
            break;
        case tok::Integer:
        case tok::String:
            compile_procedure_heading(c);
            break;
        case tok::Public:
            if (c.options.bound_output) {
                report_msg_here(c, Msg::ProcMenuOrKeyDefExpected);
                break;
            }
            compile_public(c);
            break;
        case tok::KeyDef:
            next_token(c);
            declare_global_object(c, kTypeNone, kKindKeyDef);
            break;
        case tok::Menu:
        case tok::MenuBar:
            compile_forward_menu(c);
            break;
        case tok::HelpDef:
            compile_forward_text_section(c, kKindHelp);
            break;
        case tok::DataDef:
            compile_forward_text_section(c, kKindData);
            break;
        default:
            report_msg_here(c, Msg::ProcMenuOrKeyDefExpected);
            break;
    }
    c.symbols.reading_forward = was_forward;
    set_position(c, position);  // a forward declaration leaves no bytes
}

void compile_public(Compilation& c) { compile_public_procedure(c, 0); }

void compile_protected(Compilation& c) { compile_public_procedure(c, SYM_PROTECTED); }

}  // namespace kc32
