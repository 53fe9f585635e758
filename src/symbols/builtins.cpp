// Built-in commands: the name index over the constant catalogue and the lookup.
#include "symbols/builtins.h"

#include "compilation.h"
#include "symbols/builtin_table.h"
#include "symbols/catalogue_index.h"

namespace kc32 {

// The catalogue never changes, so its index is built once, by the compiler.
constinit const NameIndex builtin_index = build_name_index(BUILTINS);
static_assert(build_name_index(BUILTINS).start[26] == BUILTIN_COUNT, "every built-in name begins with a letter");

std::span<const BuiltinCommand> builtin_catalogue() { return BUILTINS; }

const BuiltinCommand& with_arguments_variant(const BuiltinCommand& b) {
    auto i = static_cast<std::size_t>(&b - BUILTINS.data());
    return i + 1 < BUILTINS.size() ? BUILTINS[i + 1] : b;
}

const BuiltinCommand* find_builtin(std::string_view name, bool system_mode) {
    int i = find_name(BUILTINS, builtin_index, name);
    if (i < 0) return nullptr;
    const BuiltinCommand& b = BUILTINS[static_cast<std::size_t>(i)];
    if (b.internal && !system_mode) return nullptr;
    return &b;
}

const BuiltinCommand* find_builtin(Compilation& c, std::string_view name) {
    return find_builtin(name, c.system_mode);
}

const BuiltinCommand* find_builtin_current(Compilation& c) {
    return find_builtin(c.lex.current.text, c.system_mode);
}

}  // namespace kc32
