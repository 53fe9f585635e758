#include "driver/option_symbols.h"

#include "compilation.h"
#include "frontend/numbers.h"
#include "symbols/symbol_hooks.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Longer names are cut to this many characters.
constexpr std::size_t kOptionNameLimit = 65;

}  // namespace

void define_option_symbol(Compilation& c, std::string_view text) {
    c.options.pass_through.push_back("-d" + std::string(text));

    std::size_t equals = text.find('=');
    std::string_view name = text.substr(0, equals).substr(0, kOptionNameLimit);
    std::int32_t value = 1;
    if (equals != std::string_view::npos) {
        std::string_view digits = text.substr(equals + 1);
        ConvertedNumber n = convert_number(0, digits);
        if (static_cast<std::size_t>(n.used) < digits.size()) report_msg_general(c, Msg::InvalidNumber);
        value = n.value;
    }

    // A command-line error has no source position: report it as such rather than at the
    // define's own position of -1.
    if (builtin_reserves_name(c, name)) report_msg_general(c, Msg::ReservedKeyword, {name});

    bool existed = false;
    Symbol* s = declare_symbol(c, existed, SourcePos{-1, -1, -1}, kDeclareGlobal | kDeclareQuiet,
                               c.symbols.global, name);
    s->kind = kKindVariable;
    s->type = kTypeInteger;
    s->flags = kConstantFlags;
    s->value = value;
}

}  // namespace kc32
