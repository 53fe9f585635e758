/*
 * Keeps key bindings in numbered lists and turns an action back into the text of the key that runs
 * it. A two-key sequence takes two lists: the first key is bound to kActionPrefix, and its
 * second_keys gives the number of the list holding the second key. Binding goes through an index
 * by key, while the search by action walks the bindings in the order they were made, so the
 * earliest match is the one shown.
 */
#include "ui/key_bindings.h"

#include <algorithm>
#include <span>

#include "codegen/code_buffer.h"
#include "compilation.h"

namespace kc32 {

namespace {

// Binds one key in one list: true when it is new or already bound to the same action.
// `binding` receives the index of the key's binding (new or found).
bool bind_one(KeyState& k, int list, KeyCode key, std::uint32_t action, int length, bool own_block,
              int& binding) {
    KeyList& l = k.lists[static_cast<std::size_t>(list)];
    // The first binding of a key stands: another action gives false and changes nothing, and the
    // same action again leaves the stored length and own_block as they were.
    if (auto found = l.index.find(key); found != l.index.end()) {
        binding = found->second;
        return l.bindings[static_cast<std::size_t>(binding)].action == action;
    }
    binding = static_cast<int>(l.bindings.size());
    l.bindings.push_back(KeyBinding{key, action, length, own_block, -1});
    l.index.emplace(key, binding);
    return true;
}

// The bytes of an action's own block in the image.
std::span<const std::uint8_t> block_bytes(const Compilation& c, std::uint32_t action, int length) {
    std::span<const std::uint8_t> image = code_image(c.code);
    const std::size_t at = action - kActionImage;
    if (at + static_cast<std::size_t>(length) > image.size()) return {};
    return image.subspan(at, static_cast<std::size_t>(length));
}

// Two different addresses still count as one action when both are own blocks of equal length with
// identical bytes in the image.
bool runs_action(const Compilation& c, const KeyBinding& b, std::uint32_t action, int length, bool own_block) {
    if (b.action == action) return true;
    if (!own_block || !b.own_block || b.length != length) return false;
    std::span<const std::uint8_t> mine = block_bytes(c, action, length);
    std::span<const std::uint8_t> theirs = block_bytes(c, b.action, length);
    // An empty span means a block of length 0 or one reaching past the image; without this test
    // two such blocks would compare equal.
    return !mine.empty() && std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end());
}

}  // namespace

int new_key_list(KeyState& k) {
    k.lists.emplace_back();
    return static_cast<int>(k.lists.size()) - 1;
}

bool bind_keys(KeyState& k, int list, std::uint32_t action, std::array<KeyCode, 2> keys, int length,
               bool own_block) {
    int binding = 0;
    if (keys[1] == 0) return bind_one(k, list, keys[0], action, length, own_block, binding);
    // Fails when the first key already runs an ordinary action; in the same way, a prefix key
    // cannot later be bound alone to one.
    if (!bind_one(k, list, keys[0], kActionPrefix, 0, false, binding)) return false;
    KeyBinding* prefix = &k.lists[static_cast<std::size_t>(list)].bindings[static_cast<std::size_t>(binding)];
    if (prefix->second_keys < 0) {
        const int second = new_key_list(k);  // may move the lists: find the prefix again
        prefix = &k.lists[static_cast<std::size_t>(list)].bindings[static_cast<std::size_t>(binding)];
        prefix->second_keys = second;
    }
    return bind_one(k, prefix->second_keys, keys[1], action, length, own_block, binding);
}

std::string key_text(KeyCode key) {
    std::string text;
    // Bits 8 to 10 become one leading byte: with 0x0300 set, the name follows a byte of value 3.
    if (key & kModifierBits) text.push_back(static_cast<char>((key >> 8) & 7));
    std::string name;
    key_name(static_cast<KeyCode>(key & ~kModifierBits), name);
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return text + name;
}

std::string bound_key_text(Compilation& c, int list, std::uint32_t action, int length, bool own_block) {
    if (list < 0 || static_cast<std::size_t>(list) >= c.keys.lists.size()) return {};
    for (const KeyBinding& b : c.keys.lists[static_cast<std::size_t>(list)].bindings) {
        if (b.action == kActionPrefix && b.second_keys >= 0) {
            for (const KeyBinding& s : c.keys.lists[static_cast<std::size_t>(b.second_keys)].bindings)
                if (runs_action(c, s, action, length, own_block))
                    return key_text(b.key) + ' ' + key_text(s.key) + '\0';
        } else if (runs_action(c, b, action, length, own_block)) {
            return key_text(b.key) + '\0';
        }
    }
    // No match gives an empty string, without the zero byte that ends a found key's text.
    return {};
}

}  // namespace kc32
