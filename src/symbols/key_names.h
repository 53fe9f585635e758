// Key names and key codes: the text between angle brackets (<CtrlShift F1>, <GreyEnter>,
// <0x1070>) to a 16-bit KeyCode, and a KeyCode back to its canonical name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kc32 {

struct Compilation;

// Bits 0-7: a character code, or with KEY_VIRTUAL a code of the key tables.
using KeyCode = std::uint16_t;

inline constexpr KeyCode KEY_SHIFT = 0x0100;
inline constexpr KeyCode KEY_CTRL = 0x0200;
inline constexpr KeyCode KEY_ALT = 0x0400;
inline constexpr KeyCode KEY_VIRTUAL = 0x1000;
inline constexpr KeyCode KEY_KEYPAD = 0x2000;
inline constexpr KeyCode KEY_GREY = 0x8000;
inline constexpr KeyCode KEY_INVALID = 0xFFFF;

// Flags of a key-table record: which prefixed forms the key has.
inline constexpr std::uint8_t KEY_HAS_GREY = 0x80;
inline constexpr std::uint8_t KEY_HAS_KEYPAD = 0x20;

// Result flags of key_from_text; with KEYTEXT_WORD, bits 0-7 hold the offset of the word
// to name in a message.
inline constexpr int KEYTEXT_ERROR = 0x100;
inline constexpr int KEYTEXT_NUMBER = 0x200;
inline constexpr int KEYTEXT_WORD = 0x400;
inline constexpr int KEYTEXT_MODIFIER = 0x800;

// Longest key text key_from_text splits; longer texts are rejected as unknown keys.
inline constexpr std::size_t kMaxKeyText = 255;

struct KeyRecord {
    std::string_view name;  // empty for codes without a key
    std::uint8_t flags;     // KEY_HAS_GREY, KEY_HAS_KEYPAD
};

// The modifier words, indexed by bits 8-10 of a KeyCode taken as a number.
inline constexpr std::array<std::string_view, 8> kModifierWords{
    "", "Shift", "Ctrl", "CtrlShift", "Alt", "AltShift", "CtrlAlt", "CtrlAltShift",
};

// The record of a virtual-key code (1-47 or 91-145), or null outside those ranges.
const KeyRecord* key_record(int code);

// The KeyCode of one key word under modifier index m (0-7), or KEY_INVALID.
KeyCode key_from_word(int m, std::string_view word);

// Converts a key text (the inside of the brackets) into `key`; returns the result flags.
int key_from_text(std::string_view text, KeyCode& key);

// The canonical name of a key into `name`: 1 when the key has a name, 0 when `name` became
// "0x" and the code in hexadecimal.
int key_name(KeyCode key, std::string& name);

// Converts the current key token, falling back on a named-constant Symbol; reports unknown
// keys and numbers that have a name. Returns 1 on success, 0 on failure.
int compile_key(Compilation& c, KeyCode& key);

// Reads the one or two keys of a key-definition line. Returns 1 on success, 0 on failure.
int parse_keys(Compilation& c, std::array<KeyCode, 2>& keys);

// A key written in an expression, entered on "<", "<=" or a key token: loads its KeyCode as
// an integer literal (0 for an unknown key), advances past the key and returns the code.
KeyCode compile_key_literal(Compilation& c);

}  // namespace kc32
