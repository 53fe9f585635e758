// After the whole source is compiled: the names of the keys bound to menu items' actions,
// appended to the image, so that the editor can show a key next to its item.
#include <algorithm>
#include <string>
#include <string_view>

#include "codegen/code_buffer.h"
#include "compilation.h"
#include "symbols/key_names.h"
#include "ui/key_bindings.h"
#include "ui/menus.h"
#include "ui/ui_hooks.h"

namespace kc32 {

namespace {

// How wide a key-name text is on screen: a modifier number shows as its word and a blank;
// the zero byte at the end shows nothing.
int displayed_length(std::string_view text) {
    int n = 0;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0) continue;
        n += b < kModifierWords.size() ? static_cast<int>(kModifierWords[b].size()) + 1 : 1;
    }
    return n;
}

}  // namespace

void fill_menu_key_names(Compilation& c) {
    int added = 0;
    for (const KeyNameItem& item : c.menus.key_items) {
        // A key definition declared ahead but never defined has no keys.
        if (item.keydef != nullptr && !(item.keydef->flags & SYM_DEFINED)) continue;
        const int list = item.keydef != nullptr ? keydef_list(*item.keydef) : kDefaultKeyList;
        const MenuAction& a = item.action;
        const std::string text =
            bound_key_text(c, list, static_cast<std::uint32_t>(a.code), a.length, a.own_block);
        if (text.empty()) continue;
        const int at = c.code.position;
        emit_bytes(c, static_cast<int>(text.size()), text.data());
        patch_word(c, item.name_word, at);
        const int needed = std::min(3 + item.width + displayed_length(text), 255);
        if (code_byte_at(c, item.menu_width) < needed) patch_byte(c, item.menu_width, needed);
        added += static_cast<int>(text.size());
    }
    if (added != 0) map_menu_key_names(c, added);
}

}  // namespace kc32
