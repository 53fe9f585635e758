// The names every compilation starts with: the predefined constants and the special
// procedure and menu names whose addresses go into the compiled file's header.
#include <array>
#include <cstdint>
#include <limits>

#include "compilation.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

struct PredefinedConstant {
    std::string_view name;
    int type;
    std::int32_t value;
};

constexpr std::array<PredefinedConstant, 14> kPredefinedConstants = {{
    {"False", kTypeBool, 0},
    {"Off", kTypeBool, 0},
    {"On", kTypeBool, 1},
    {"True", kTypeBool, 1},
    {"MaxInt", kTypeInteger, std::numeric_limits<std::int32_t>::max()},
    {"MinInt", kTypeInteger, std::numeric_limits<std::int32_t>::min()},
    {"MaxLineLen", kTypeInteger, 32000},
    {"MaxStringLen", kTypeInteger, 255},
    {"KC_INVOKED", kTypeInteger, 1},
    {"EDITOR_VERSION", kTypeInteger, 0x4500},
    {"_UI_MACRO_", kTypeInteger, 0},
    {"INTERNAL_VERSION", kTypeInteger, 0x305A},
    {"WIN32", kTypeInteger, 1},
    {"WIN32CONSOLE", kTypeInteger, 1},
}};

struct SpecialName {
    std::string_view name;
    int kind;
    int type;
    Symbol* Symbols::*slot;
};

constexpr std::array<SpecialName, 4> kSpecialNames = {{
    {"Main", kKindProcedure, kTypeNone, &Symbols::main},
    {"WhenLoaded", kKindProcedure, kTypeNone, &Symbols::when_loaded},
    {"WhenPurged", kKindProcedure, kTypeNone, &Symbols::when_purged},
    {"MainMenu", kKindMenu, kTypeInteger, &Symbols::main_menu},
}};

}  // namespace

void init_predefined(Compilation& c) {
    bool existed = false;
    for (const PredefinedConstant& k : kPredefinedConstants) {
        Symbol* s = declare_symbol(c, existed, SourcePos{0, 0, 0}, kDeclareGlobal, c.symbols.global, k.name);
        s->kind = kKindVariable;
        s->type = k.type;
        s->value = k.value;
        s->flags = kConstantFlags;
        if (names_equal(k.name, "_UI_MACRO_")) c.symbols.ui_macro = s;
    }
    // Constant only so that an undefined one is never reported; a program's declaration
    // completes the Symbol.
    for (const SpecialName& n : kSpecialNames) {
        Symbol* s = declare_symbol(c, existed, SourcePos{0, 0, 0}, kDeclareGlobal, c.symbols.global, n.name);
        s->kind = n.kind;
        s->type = n.type;
        s->flags = SYM_CONSTANT;
        c.symbols.*n.slot = s;
    }
}

}  // namespace kc32
