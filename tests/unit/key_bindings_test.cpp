// Key bindings: conflicts and prefixes, and the key texts menus look up by action.
#include <gtest/gtest.h>

#include <string>

#include "codegen/code_buffer.h"
#include "compilation.h"
#include "ui/key_bindings.h"

namespace kc32 {
namespace {

constexpr KeyCode kF1 = 0x1070;
constexpr KeyCode kF2 = 0x1071;
constexpr KeyCode kCtrlK = 0x026B;

struct KeyBindings : ::testing::Test {
    Io io;
    Compilation c{io};
    KeyState& k = c.keys;

    KeyBindings() { allocate_code_buffer(c); }

    bool bind(std::uint32_t action, KeyCode first, KeyCode second = 0, int length = 2, bool own = false) {
        return bind_keys(k, kDefaultKeyList, action, {first, second}, length, own);
    }
    const KeyList& top() const { return k.lists[kDefaultKeyList]; }
};

TEST_F(KeyBindings, ConflictsKeepTheFirstBinding) {
    EXPECT_TRUE(bind(0x17, kF1));
    EXPECT_TRUE(bind(0x17, kF1));  // the same action again: nothing changes
    EXPECT_FALSE(bind(0x18, kF1));
    ASSERT_EQ(top().bindings.size(), 1u);
    EXPECT_EQ(top().bindings[0].action, 0x17u);

    EXPECT_TRUE(bind(0x18, kCtrlK, kF1));
    EXPECT_FALSE(bind(0x19, kCtrlK));        // a prefix bound alone
    EXPECT_FALSE(bind(0x19, kF1, kF2));      // a plain key used as a prefix
    EXPECT_FALSE(bind(0x19, kCtrlK, kF1));   // the second key bound to another action
    EXPECT_TRUE(bind(0x19, kCtrlK, kF2));
    ASSERT_EQ(top().bindings.size(), 2u);
    const KeyBinding& prefix = top().bindings[1];
    EXPECT_EQ(prefix.action, kActionPrefix);
    ASSERT_GE(prefix.second_keys, 0);
    const KeyList& second = k.lists[static_cast<std::size_t>(prefix.second_keys)];
    ASSERT_EQ(second.bindings.size(), 2u);
    EXPECT_EQ(second.bindings[0].key, kF1);
    EXPECT_EQ(second.bindings[1].action, 0x19u);
}

TEST_F(KeyBindings, KeyTextHasTheModifierNumberAndAnUpperCaseLetter) {
    EXPECT_EQ(key_text(kF1), "F1");
    EXPECT_EQ(key_text(kCtrlK), std::string("\x02K"));
    EXPECT_EQ(key_text(0x0478), std::string("\x04X"));  // Alt x
    EXPECT_EQ(key_text(0x1170), std::string("\x01" "F1"));  // Shift F1
    EXPECT_EQ(key_text(0x0061), "A");
}

TEST_F(KeyBindings, BoundKeyTextByActionCodeAndByBlockBytes) {
    // Two blocks with equal bytes at 0 and 3, a different one at 6.
    for (int b : {0x17, 0x18, 0x97, 0x17, 0x18, 0x97, 0x17, 0x38, 0x97}) emit_byte(c, b);
    ASSERT_TRUE(bind(0x17, kF1));
    ASSERT_TRUE(bind(kActionImage + 0, kCtrlK, kF2, 3, true));

    EXPECT_EQ(bound_key_text(c, kDefaultKeyList, 0x17, 2, false), std::string("F1\0", 3));
    EXPECT_EQ(bound_key_text(c, kDefaultKeyList, kActionImage + 0, 3, true), std::string("\x02K F2\0", 6));
    // Another block with the same bytes finds the same keys; with other bytes, none.
    EXPECT_EQ(bound_key_text(c, kDefaultKeyList, kActionImage + 3, 3, true), std::string("\x02K F2\0", 6));
    EXPECT_EQ(bound_key_text(c, kDefaultKeyList, kActionImage + 6, 3, true), "");
    // Without a block of its own only the action code counts.
    EXPECT_EQ(bound_key_text(c, kDefaultKeyList, kActionImage + 3, 3, false), "");
    EXPECT_EQ(bound_key_text(c, kDefaultKeyList, 0x38, 2, false), "");
    EXPECT_EQ(bound_key_text(c, 99, 0x17, 2, false), "");  // no such list
}

}  // namespace
}  // namespace kc32
