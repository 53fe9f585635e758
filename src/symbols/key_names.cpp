/*
 * Converts keys between their written names and packed codes. A code holds a character or
 * virtual-key number in its low byte, with the modifier and kind bits above it. parse_keys takes
 * one or two keys from the token stream; compile_key reports what is wrong with a key,
 * key_from_text splits its text into words, and key_from_word builds the code. key_name goes the
 * other way, from code to text, and both directions share the two record tables.
 */
#include "symbols/key_names.h"

#include "compilation.h"
#include "diagnostics/number_text.h"
#include "diagnostics/report.h"
#include "frontend/lexer.h"
#include "frontend/numbers.h"
#include "frontend/tokens.h"
#include "platform/ascii_case.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Virtual-key codes 1 to 47.
constexpr std::array<KeyRecord, 47> kKeysLow{{
    {"LeftBtn", 0},             // 1
    {"RightBtn", 0},            // 2
    {"LeftRightBtn", 0},        // 3
    {"CenterBtn", 0},           // 4
    {"XButton1", 0},            // 5
    {"XButton2", 0},            // 6
    {"LeftCenterBtn", 0},       // 7
    {"Backspace", 0},           // 8
    {"Tab", 0},                 // 9
    {"RightCenterBtn", 0},      // 10
    {"LeftRightCenterBtn", 0},  // 11
    {"CenterCursor", KEY_HAS_GREY},  // 12
    {"Enter", KEY_HAS_GREY},    // 13
    {"HelpLine", 0},            // 14
    {"PrtSc", 0},               // 15
    {"Shift", 0},               // 16
    {"Control", 0},             // 17
    {"Alt", 0},                 // 18
    {"Pause", 0},               // 19
    {"CapsLock", 0},            // 20
    {"WheelUp", 0},             // 21
    {"WheelDown", 0},           // 22
    {"WheelLeft", 0},           // 23
    {"WheelRight", 0},          // 24
    {"", 0},                    // 25
    {"", 0},                    // 26
    {"Escape", 0},              // 27
    {"", 0},                    // 28
    {"", 0},                    // 29
    {"", 0},                    // 30
    {"", 0},                    // 31
    {"Spacebar", 0},            // 32
    {"PgUp", KEY_HAS_GREY},     // 33
    {"PgDn", KEY_HAS_GREY},     // 34
    {"End", KEY_HAS_GREY},      // 35
    {"Home", KEY_HAS_GREY},     // 36
    {"CursorLeft", KEY_HAS_GREY},   // 37
    {"CursorUp", KEY_HAS_GREY},     // 38
    {"CursorRight", KEY_HAS_GREY},  // 39
    {"CursorDown", KEY_HAS_GREY},   // 40
    {"SELECT", 0},              // 41
    {"PRINT", 0},               // 42
    {"EXECUTE", 0},             // 43
    {"SNAPSHOT", 0},            // 44
    {"Ins", KEY_HAS_GREY},      // 45
    {"Del", KEY_HAS_GREY},      // 46
    {"HELP", KEY_HAS_GREY},     // 47
}};

// Virtual-key codes 91 to 145.
constexpr std::array<KeyRecord, 55> kKeysHigh{{
    {"LeftWindowsKey", 0},   // 91
    {"RightWindowsKey", 0},  // 92
    {"ApplicationsKey", 0},  // 93
    {"", 0},                 // 94
    {"", 0},                 // 95
    {"0", KEY_HAS_KEYPAD},   // 96
    {"1", KEY_HAS_KEYPAD},   // 97
    {"2", KEY_HAS_KEYPAD},   // 98
    {"3", KEY_HAS_KEYPAD},   // 99
    {"4", KEY_HAS_KEYPAD},   // 100
    {"5", KEY_HAS_KEYPAD},   // 101
    {"6", KEY_HAS_KEYPAD},   // 102
    {"7", KEY_HAS_KEYPAD},   // 103
    {"8", KEY_HAS_KEYPAD},   // 104
    {"9", KEY_HAS_KEYPAD},   // 105
    {"*", KEY_HAS_GREY},     // 106
    {"+", KEY_HAS_GREY},     // 107
    {"SEPARATOR", KEY_HAS_GREY},  // 108
    {"-", KEY_HAS_GREY},     // 109
    {".", KEY_HAS_KEYPAD},   // 110
    {"/", KEY_HAS_GREY},     // 111
    {"F1", 0},               // 112
    {"F2", 0},               // 113
    {"F3", 0},               // 114
    {"F4", 0},               // 115
    {"F5", 0},               // 116
    {"F6", 0},               // 117
    {"F7", 0},               // 118
    {"F8", 0},               // 119
    {"F9", 0},               // 120
    {"F10", 0},              // 121
    {"F11", 0},              // 122
    {"F12", 0},              // 123
    {"F13", 0},              // 124
    {"F14", 0},              // 125
    {"F15", 0},              // 126
    {"F16", 0},              // 127
    {"F17", 0},              // 128
    {"F18", 0},              // 129
    {"F19", 0},              // 130
    {"F20", 0},              // 131
    {"F21", 0},              // 132
    {"F22", 0},              // 133
    {"F23", 0},              // 134
    {"F24", 0},              // 135
    {"", 0},                 // 136
    {"", 0},                 // 137
    {"", 0},                 // 138
    {"", 0},                 // 139
    {"", 0},                 // 140
    {"", 0},                 // 141
    {"", 0},                 // 142
    {"", 0},                 // 143
    {"NumLock", 0},          // 144
    {"ScrollLock", 0},       // 145
}};

// The code of a table's first record. A record's index is its code minus this, so the entries,
// unnamed ones included, must stay in place.
constexpr int kLowFirst = 1;
constexpr int kHighFirst = 91;
// Both the virtual-key code and the character code of a space, so one value serves the table
// lookup and character_key.
constexpr int kSpacebar = 32;

struct ShiftPair {
    char plain;
    char shifted;
};

// Characters Shift turns into another character (the letters aside).
constexpr std::array<ShiftPair, 21> kShiftPairs{{
    {'`', '~'}, {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'}, {'5', '%'}, {'6', '^'},
    {'7', '&'}, {'8', '*'}, {'9', '('}, {'0', ')'}, {'-', '_'}, {'=', '+'}, {'\\', '|'},
    {'[', '{'}, {']', '}'}, {';', ':'}, {'\'', '"'}, {',', '<'}, {'.', '>'}, {'/', '?'},
}};

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equal_no_case(text.substr(0, prefix.size()), prefix);
}

// The code of the named record, searching codes 1-47 first; 0 when no record has the name.
int find_key_by_name(std::string_view name) {
    if (name.empty()) return 0;  // the unnamed records are not keys
    for (std::size_t i = 0; i < kKeysLow.size(); ++i)
        if (equal_no_case(kKeysLow[i].name, name)) return kLowFirst + static_cast<int>(i);
    // Code 0 lies in neither table, which leaves it free to mean "not found".
    for (std::size_t i = 0; i < kKeysHigh.size(); ++i)
        if (equal_no_case(kKeysHigh[i].name, name)) return kHighFirst + static_cast<int>(i);
    return 0;
}

// Folds the modifiers into a character key: Ctrl and Alt keys use the lower-case letter;
// Shift alone turns a character into its shifted partner and disappears.
KeyCode character_key(int m, unsigned char ch, int high) {
    // The >> binds before the &, so the mask is moved down to match m, which holds the modifiers
    // without the low byte.
    if (m & (KEY_CTRL | KEY_ALT) >> 8) {
        ch = static_cast<unsigned char>(ascii_lower(static_cast<char>(ch)));
    } else if (m == KEY_SHIFT >> 8) {
        // Stays 0 when the character has no partner, and then the Shift bit is kept: Shift with
        // "1" becomes a plain "!", while Shift with "!" remains "!" with Shift.
        char shifted = 0;
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
            shifted = ascii_upper(static_cast<char>(ch));
        } else {
            for (const ShiftPair& p : kShiftPairs)
                if (p.plain == static_cast<char>(ch)) shifted = p.shifted;
        }
        if (shifted != 0) {
            ch = static_cast<unsigned char>(shifted);
            high &= ~(KEY_SHIFT >> 8);
        }
    }
    return static_cast<KeyCode>((high << 8) | ch);
}

bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

// The word starting at or after `pos`; `pos` moves past it. Empty when no word is left.
std::string_view next_word(std::string_view text, std::size_t& pos, std::size_t& start) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    // With no word left this equals the text size, which substr still accepts and answers with an
    // empty view.
    start = pos;
    while (pos < text.size() && !is_blank(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

}  // namespace

// Codes outside both tables, such as 0, 48 to 90 and 146 upward, give null. Gaps inside them give
// a record with an empty name, so a caller has to check for both.
const KeyRecord* key_record(int code) {
    if (code >= kLowFirst && code < kLowFirst + static_cast<int>(kKeysLow.size()))
        return &kKeysLow[static_cast<std::size_t>(code - kLowFirst)];
    if (code >= kHighFirst && code < kHighFirst + static_cast<int>(kKeysHigh.size()))
        return &kKeysHigh[static_cast<std::size_t>(code - kHighFirst)];
    return nullptr;
}

KeyCode key_from_word(int m, std::string_view word) {
    // The modifiers are three bits, the same number that indexes kModifierWords.
    m &= 7;
    if (word.empty()) return KEY_INVALID;
    // A single character is never looked up by name: "5" is the character, and the keypad key has
    // to be written "KeyPad5".
    if (word.size() == 1) return character_key(m, static_cast<unsigned char>(word[0]), m);

    int high = m;
    std::uint8_t form = 0;
    std::string_view rest = word;
    if (starts_with_no_case(rest, "Grey")) {
        rest.remove_prefix(4);
        form = KEY_HAS_GREY;
    } else if (starts_with_no_case(rest, "KeyPad")) {
        rest.remove_prefix(6);
        form = KEY_HAS_KEYPAD;
    }
    int code = find_key_by_name(rest);
    // A bare "Grey" or "KeyPad" ends here too, because the rest is then empty. Past this point the
    // code lies in one of the tables, so key_record cannot return null.
    if (code == 0) return KEY_INVALID;
    const KeyRecord& r = *key_record(code);
    if (form != 0) {
        // The prefix must suit the key: "GreyEnter" passes, but "KeyPadEnter" and "GreyF1" are
        // refused. Without a prefix "Enter" is accepted and gets no such flag.
        if ((r.flags & form) == 0) return KEY_INVALID;
        high += r.flags;
    }
    // The keypad digits and the grey operators keep the character as written.
    if (r.name.size() == 1) return static_cast<KeyCode>((high << 8) | static_cast<unsigned char>(rest[0]));
    // KEY_VIRTUAL is shifted down before the |, then the whole high byte is shifted up. "F1" gives
    // the virtual bit with 112 in the low byte.
    if (code != kSpacebar) return static_cast<KeyCode>(((high | KEY_VIRTUAL >> 8) << 8) | code);
    // The space bar is coded as a character, not as a virtual key.
    return character_key(m, kSpacebar, high);
}

// Returns flags, with the offset of the key word in the low bits when there is an error.
// compile_key reads that offset back with 0xFF, so kMaxKeyText has to keep it within one byte.
int key_from_text(std::string_view text, KeyCode& key) {
    key = KEY_INVALID;
    // A text too long to split is an unknown key named as a whole.
    if (text.size() > kMaxKeyText) return KEYTEXT_ERROR | KEYTEXT_WORD;

    std::size_t pos = 0, start = 0;
    std::string_view word = next_word(text, pos, start);
    // Blank text sets no KEYTEXT_WORD, as there is no word to name in a message.
    if (word.empty()) return KEYTEXT_ERROR;

    int flags = 0;
    std::size_t key_start = start;
    // Two characters or more starting with a digit are a number, so "5" is a character key but
    // "12" is a key code.
    if (word[0] >= '0' && word[0] <= '9' && word.size() >= 2) {
        ConvertedNumber n = convert_number(0, word);
        key = static_cast<KeyCode>(n.value);
        flags = KEYTEXT_NUMBER;
        // Characters left over after the number, as in "12x", make the text invalid.
        if (n.used < static_cast<int>(word.size())) flags |= KEYTEXT_ERROR;
    } else {
        int m = 0;
        std::string_view key_word = word;
        // A word that begins with another letter skips the comparisons with the modifier words.
        if (std::string_view("casCAS").find(word[0]) != std::string_view::npos) {
            for (std::size_t i = 1; i < kModifierWords.size(); ++i) {
                if (equal_no_case(word, kModifierWords[i])) {
                    m = static_cast<int>(i);
                    std::size_t after_start = 0;
                    // Looks ahead on copies, so that pos moves only if a second word exists. A
                    // modifier word standing alone is itself tried as the key, with its modifier
                    // bit still in m.
                    std::size_t after_pos = pos;
                    std::string_view after = next_word(text, after_pos, after_start);
                    if (!after.empty()) {
                        key_word = after;
                        key_start = after_start;
                        pos = after_pos;
                        flags |= KEYTEXT_MODIFIER;
                    }
                    break;
                }
            }
        }
        key = key_from_word(m, key_word);
        if (key == KEY_INVALID) flags |= KEYTEXT_ERROR;
    }

    std::size_t rest_start = 0;
    // One key is all the text may hold, so a further word is an error. The offset returned is
    // still that of the key word.
    bool more = !next_word(text, pos, rest_start).empty();
    if (more || (flags & KEYTEXT_ERROR)) flags |= KEYTEXT_ERROR | KEYTEXT_WORD | static_cast<int>(key_start);
    return flags;
}

// Returns 1 when the key has a name and 0 when the text is only its hexadecimal value. The name is
// built from left to right: modifiers, then the Grey or KeyPad prefix, then the key.
int key_name(KeyCode key, std::string& name) {
    name.clear();
    // Alt or Shift pressed alone carries its own modifier bit. Dropping it gives "Alt" where the
    // name would otherwise repeat the modifier in front of the key.
    if (key == (KEY_VIRTUAL | KEY_ALT | 18)) key = KEY_VIRTUAL | 18;
    if (key == (KEY_VIRTUAL | KEY_SHIFT | 16)) key = KEY_VIRTUAL | 16;

    int mods = (key >> 8) & 7;
    int code = key & 0xFF;
    bool is_virtual = (key & KEY_VIRTUAL) != 0;
    const KeyRecord* record = key_record(code);
    if (mods != 0) {
        name += kModifierWords[static_cast<std::size_t>(mods)];
        name += ' ';
    }
    if (key & KEY_GREY) {
        // A virtual key takes the prefix only if its record has a grey form; a character key takes
        // it whenever the bit is set.
        if (!is_virtual || (record != nullptr && (record->flags & KEY_HAS_GREY))) name += "Grey";
    } else if (key & KEY_KEYPAD) {
        name += "KeyPad";
    }

    // Marks a gap in the tables. Virtual code 136, for example, has an empty record and must come
    // out as a number, not as the character with that code.
    bool unnamed_record = false;
    // The space is looked up as well, since as a character it would be invisible in the name.
    if ((is_virtual || code == ' ') && record != nullptr) {
        if (!record->name.empty()) {
            name += record->name;
            return 1;
        }
        unnamed_record = true;
    }
    // Reached by character keys and by virtual codes without a record, such as 65 for "A".
    if (!unnamed_record && code >= 32) {
        char ch = static_cast<char>(code);
        // After a modifier or prefix a letter is shown in upper case; alone it keeps its case,
        // because "a" and "A" are different keys.
        name += name.empty() ? ch : ascii_upper(ch);
        return 1;
    }
    if (is_virtual && code == 0) {
        name += "Break";
        return 1;
    }
    // Assigning, not appending, discards any modifier or prefix already written, since the number
    // covers the whole code.
    name = "0x" + number_to_text(key, 16);
    return 0;
}

// Returns 1 with the code in key, or 0. On success the current token is left for the caller to
// pass; after a reported unknown key this function has already moved on.
int compile_key(Compilation& c, KeyCode& key) {
    const std::string text = c.lex.current.text;
    int flags = key_from_text(text, key);
    if (flags & KEYTEXT_ERROR) {
        // A named constant may stand for a key: <MyKey> with "constant MyKey = 0x1070".
        if (const Symbol* s = lookup_symbol(c, text);
            s != nullptr && s->kind == kKindVariable && (s->flags & SYM_CONSTANT)) {
            // Constants are tried only after the text failed as a key, so a constant named "F1"
            // does not replace the key F1.
            key = static_cast<KeyCode>(s->value);
            return 1;
        }
        // Blank text gives 0 with no message and no advance.
        if (flags & KEYTEXT_WORD) {
            if (flags & KEYTEXT_MODIFIER) {
                std::size_t start = static_cast<std::size_t>(flags & 0xFF);
                std::size_t end = text.find_first_of(" \t", start);
                // Cuts the key word out of the text, up to the next blank or the end, so that the
                // message can show it beside the whole.
                std::string_view word = std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
                report_msg_here(c, Msg::UnknownKeyIn, {word, text});
            } else {
                report_msg_here(c, Msg::UnknownKey, {text});
            }
            next_token(c);
        }
        return 0;
    }
    if (flags & KEYTEXT_NUMBER) {
        std::string name;
        // A number that matches a named key is accepted, and the message tells the user that name.
        if (key_name(key, name) == 1) report_msg_here(c, Msg::YavKeyName, {text, name});
    }
    return 1;
}

namespace {

bool starts_another_key(const Compilation& c, int line) {
    // A second key counts only on the line where the first began. LessEqual is included because a
    // key that starts with "=" makes "<=" with its bracket.
    const Token& t = c.lex.current;
    return t.line == line && (t.code == tok::Less || t.code == tok::LessEqual);
}

// Reads one key token's text and converts it; advances past it on success.
int read_one_key(Compilation& c, KeyCode& key) {
    read_key_name(c);
    if (compile_key(c, key) == 0) return 0;
    next_token(c);
    return 1;
}

}  // namespace

// Reads one or two keys; keys[1] stays 0 when there is one. Returns 0 if a key is invalid or a
// third follows, and keys[0] may be set even then.
int parse_keys(Compilation& c, std::array<KeyCode, 2>& keys) {
    keys = {0, 0};
    // Taken before the first key is read, because reading moves the current token.
    const int line = c.lex.current.line;
    if (read_one_key(c, keys[0]) == 0) return 0;
    if (!starts_another_key(c, line)) return 1;
    if (read_one_key(c, keys[1]) == 0) return 0;
    if (starts_another_key(c, line)) {
        report_msg_here(c, Msg::TooManyKeysInDefinition);
        return 0;
    }
    return 1;
}

}  // namespace kc32
