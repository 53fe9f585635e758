/*
 * Checks the translation between key texts such as "Shift F1" and 16-bit key codes in both
 * directions, then the reading of a key definition from a source line. Tables of cases drive each
 * direction, and a round trip over the key records joins the two. In the expected codes the low
 * byte is the key, 0x100, 0x200 and 0x400 are Shift, Ctrl and Alt, 0x1000 marks a key that is no
 * character, 0x2000 the keypad and 0x8000 the grey form. The source-line cases need a Compilation,
 * because they pass through lexer, symbol table and console.
 */
#include "symbols/key_names.h"

#include <gtest/gtest.h>

#include <string>

#include "compilation.h"
#include "diagnostics/console.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "symbols/symbols.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

// `flags` is the whole return value of key_from_text, compared exactly. It is a sum: "Ctrl Shift
// F1" gives 0xD05, which is 0x800 for the modifier read, 0x400 and 0x100 for the error, and 5, the
// offset at which "Shift" starts.
struct TextCase {
    const char* text;
    int flags;
    KeyCode key;  // checked when no error flag is set
};

// Shift folds into a character where it can: "Shift a" becomes 0x0041 and "Shift 1" becomes
// 0x0021, both without the Shift bit. With Ctrl or Alt the letter turns lower case and the bits
// stay, so "AltShift A" is 0x0561. One digit is the character itself ("5" is 0x0035), while two or
// more are a number ("55" is 0x0037) and set 0x200.
TEST(KeyNames, KeyFromText) {
    const TextCase cases[] = {
        {"F1", 0, 0x1070},
        {"Shift F1", 0x800, 0x1170},
        {"CtrlShift F1", 0x800, 0x1370},
        {"CtrlAltShift LeftRightCenterBtn", 0x800, 0x170B},
        {"Alt X", 0x800, 0x0478},
        {"GreyEnter", 0, 0x900D},
        {"KeyPad5", 0, 0x2035},
        {"Ctrl KeyPad5", 0x800, 0x2235},
        {"Shift KeyPad5", 0x800, 0x2135},
        {"KeyPad.", 0, 0x202E},
        {"Grey*", 0, 0x802A},
        {"Grey/", 0, 0x802F},
        {"GreySEPARATOR", 0, 0x906C},
        {"GreyPgUp", 0, 0x9021},
        {"Spacebar", 0, 0x0020},
        {"Ctrl Spacebar", 0x800, 0x0220},
        {"Shift Spacebar", 0x800, 0x0120},
        {"Escape", 0, 0x101B},
        {"Tab", 0, 0x1009},
        {"F24", 0, 0x1087},
        {"ScrollLock", 0, 0x1091},
        {"Shift a", 0x800, 0x0041},
        {"A", 0, 0x0041},
        {"a", 0, 0x0061},
        {"Ctrl A", 0x800, 0x0261},
        {"Ctrl a", 0x800, 0x0261},
        {"AltShift A", 0x800, 0x0561},
        {"Shift 1", 0x800, 0x0021},
        {"Shift `", 0x800, 0x007E},
        {"Shift ,", 0x800, 0x003C},
        {"Shift /", 0x800, 0x003F},
        {"Shift '", 0x800, 0x0022},
        {"Shift !", 0x800, 0x0121},  // already the shifted character: Shift stays
        {"5", 0, 0x0035},
        {">", 0, 0x003E},
        {"=", 0, 0x003D},
        {"55", 0x200, 0x0037},
        {"0x1070", 0x200, 0x1070},
        {"10h", 0x200, 0x0010},
        {"11b", 0x200, 0x0003},
        {"00", 0x200, 0x0000},
        {"0x12345", 0x200, 0x2345},  // cut to 16 bits
        {"Shift", 0, 0x1110},
        {"Alt", 0, 0x1412},
        {"Control", 0, 0x1011},
        {"Ctrl Control", 0x800, 0x1211},
        {"Alt Shift", 0x800, 0x1410},
        {"shift f1", 0x800, 0x1170},
        {"ESCAPE", 0, 0x101B},
        {"enter", 0, 0x100D},
        {"greyenter", 0, 0x900D},
        {"  F1\t ", 0, 0x1070},
        // Errors: 0x100, with 0x400 and the offset of the word to name in bits 0-7.
        {"0x12g", 0x700, 0},
        {"Ctrl", 0x500, 0},
        {"Ctrl Shift F1", 0xD05, 0},
        {" Alt  F2 x", 0xD06, 0},
        {"Grey Enter", 0x500, 0},
        {"GreyF1", 0x500, 0},
        {"KeyPad*", 0x500, 0},
        {"KeyPadEnter", 0x500, 0},
        {"Grey", 0x500, 0},
        {"KeyPad", 0x500, 0},
        {"F25", 0x500, 0},
        {"Break", 0x500, 0},
        {"F1 F2", 0x500, 0},
        {"Shift a b", 0xD06, 0},
        {"55 x", 0x700, 0},
        {"", 0x100, 0},
        {"   ", 0x100, 0},
        {"\t", 0x100, 0},
    };
    for (const TextCase& tc : cases) {
        // A start value that no case expects, so a successful call that forgets to store the key
        // fails the comparison below.
        KeyCode key = 0x1234;
        EXPECT_EQ(key_from_text(tc.text, key), tc.flags) << '<' << tc.text << '>';
        if (!(tc.flags & KEYTEXT_ERROR)) {
            EXPECT_EQ(key, tc.key) << '<' << tc.text << '>';
        }
    }
}

// The 300 letters give the plain unknown-key result, 0x500 with offset 0. The second text is
// padded to exactly kMaxKeyText characters and must still be read, which pins the limit as
// inclusive.
TEST(KeyNames, OverlongTextIsAnUnknownKey) {
    KeyCode key = 0;
    std::string text(300, 'F');
    EXPECT_EQ(key_from_text(text, key), 0x500);
    std::string fits = std::string(kMaxKeyText - 2, ' ') + "F1";
    EXPECT_EQ(key_from_text(fits, key), 0);
    EXPECT_EQ(key, 0x1070);
}

// `result` is 1 when the key has a name and 0 when the text is only the code in hexadecimal, with
// lower-case digits and no leading zeros: 0x105E gives "0x105e" and 0x0005 gives "0x5".
struct NameCase {
    KeyCode key;
    const char* name;
    int result;
};

// Naming is more tolerant than reading: 0x1010 and 0x1110 are both "Shift", and 0x9070 loses its
// grey bit and is named "F1".
TEST(KeyNames, KeyName) {
    const NameCase cases[] = {
        {0x1070, "F1", 1},
        {0x1170, "Shift F1", 1},
        {0x1370, "CtrlShift F1", 1},
        {0x170B, "CtrlAltShift LeftRightCenterBtn", 1},
        {0x900D, "GreyEnter", 1},
        {0x2035, "KeyPad5", 1},
        {0x802A, "Grey*", 1},
        {0x0020, "Spacebar", 1},
        {0x0220, "Ctrl Spacebar", 1},
        {0x101B, "Escape", 1},
        {0x0041, "A", 1},
        {0x0061, "a", 1},
        {0x0261, "Ctrl A", 1},
        {0x0021, "!", 1},
        {0x0037, "7", 1},
        {0x1110, "Shift", 1},
        {0x1412, "Alt", 1},
        {0x1010, "Shift", 1},
        {0x1011, "Control", 1},
        {0x1211, "Ctrl Control", 1},
        {0x9070, "F1", 1},  // grey bit on a key without a grey form is not named
        {0x1000, "Break", 1},
        {0x1200, "Ctrl Break", 1},
        {0x2130, "Shift KeyPad0", 1},
        {0x1019, "0x1019", 0},
        {0x105E, "0x105e", 0},
        {0x0005, "0x5", 0},
        {0x0209, "0x209", 0},
        {0x0000, "0x0", 0},
    };
    for (const NameCase& nc : cases) {
        // Old content shows whether key_name replaces the string or appends to it, also when it
        // falls back to hexadecimal.
        std::string name = "stale";
        EXPECT_EQ(key_name(nc.key, name), nc.result) << std::hex << nc.key;
        EXPECT_EQ(name, nc.name) << std::hex << nc.key;
        // The longest text in the table, "CtrlAltShift LeftRightCenterBtn", is 12 + 1 + 18 = 31
        // characters and just meets this bound.
        EXPECT_LE(name.size(), 31u);
    }
}

// Every named key, with every modifier and every form it allows, reads back as written.
TEST(KeyNames, NamedKeysRoundTrip) {
    // Counts the combinations really compared. Without the total at the end, a record that lost
    // its name or a form flag would be skipped by the `continue` lines and the test would still
    // pass. The total is 100 forms times 8 modifier sets, 800.
    int checked = 0;
    for (int code = 0; code < 256; ++code) {
        const KeyRecord* r = key_record(code);
        if (r == nullptr || r->name.empty()) continue;
        std::string base(r->name);
        std::string forms[] = {base, "Grey" + base, "KeyPad" + base};
        for (int f = 0; f < 3; ++f) {
            // Only forms the record allows are tried, since key_from_word refuses others: "GreyF1"
            // and "KeyPadEnter" are errors in the table of texts.
            if (f == 1 && !(r->flags & KEY_HAS_GREY)) continue;
            if (f == 2 && !(r->flags & KEY_HAS_KEYPAD)) continue;
            // A lone character word is a character key, which modifiers may fold.
            if (f == 0 && base.size() == 1) continue;
            // `m` is the modifier number, the same bits that stand in the code from bit 8 up: 3 is
            // CtrlShift, as in 0x1370.
            for (int m = 0; m < 8; ++m) {
                KeyCode key = key_from_word(m, forms[f]);
                ASSERT_NE(key, KEY_INVALID) << m << ' ' << forms[f];
                std::string expected = m == 0 ? forms[f] : std::string(kModifierWords[m]) + ' ' + forms[f];
                // The keys Shift and Alt carry their own modifier bit even when written alone, so
                // adding that modifier changes nothing in the code. The extra word cannot be
                // recovered, and key_name gives the bare name.
                if (key == 0x1110 || key == 0x1412) expected = base;  // Shift Shift, Alt Alt
                std::string name;
                EXPECT_EQ(key_name(key, name), 1) << expected;
                EXPECT_EQ(name, expected);
                ++checked;
            }
        }
    }
    // 41 + 45 named records less the 15 one-character ones, 10 + 1 keypad forms, and
    // 13 + 5 grey forms.
    EXPECT_EQ(checked, (41 + 45 - 15 + 11 + 18) * 8);
}

// The codes probed lie at the edges of two ranges, 1 to 47 and 91 to 145. Outside them there is no
// record at all, which callers must tell apart from a record whose name is empty.
TEST(KeyNames, KeyTables) {
    EXPECT_EQ(key_record(0), nullptr);
    EXPECT_EQ(key_record(48), nullptr);
    EXPECT_EQ(key_record(90), nullptr);
    EXPECT_EQ(key_record(146), nullptr);
    // These codes have a record but no name. That is why key_name answers 0x1019 (code 25) and
    // 0x105E (code 94) in hexadecimal.
    for (int code : {25, 26, 28, 29, 30, 31, 94, 95, 136, 143}) {
        ASSERT_NE(key_record(code), nullptr) << code;
        EXPECT_TRUE(key_record(code)->name.empty()) << code;
    }
    EXPECT_EQ(key_record(1)->name, "LeftBtn");
    EXPECT_EQ(key_record(47)->name, "HELP");
    EXPECT_EQ(key_record(91)->name, "LeftWindowsKey");
    EXPECT_EQ(key_record(112)->name, "F1");
    EXPECT_EQ(key_record(135)->name, "F24");
    EXPECT_EQ(key_record(144)->name, "NumLock");
    EXPECT_EQ(key_record(145)->name, "ScrollLock");
}

}  // namespace
}  // namespace kc32

namespace kc32 {
namespace {

using testing_support::TempDir;

// Parses the key-definition line at the start of `source` with parse_keys.
struct KeyLine {
    // The order of the members matters: `io` must exist before `c` is built from it, and `out`,
    // which `io` points to, is destroyed after both.
    TempDir dir;
    std::string out;
    Io io;
    Compilation c{io};
    // Neither value is a key used in the cases, so a slot that parse_keys leaves unwritten shows
    // up. A line with one key must set the second to 0.
    std::array<KeyCode, 2> keys{0xAAAA, 0xBBBB};
    int result = -1;

    KeyLine() {
        io.capture = &out;
        c.options.quiet = true;
    }
    // Puts a global symbol straight into the table, without compiling a declaration. Call it
    // before parse(), which looks the names up.
    void constant(std::string_view name, int kind, int flags, std::int32_t value) {
        bool existed = false;
        Symbol* s = declare_symbol(c, existed, SourcePos{}, kDeclareGlobal, c.symbols.global, name);
        s->kind = kind;
        s->flags = flags;
        s->value = value;
    }
    // parse_keys starts at the current token, so the first one has to be fetched beforehand. The
    // flush comes last, so that `out` is complete when a case compares it.
    void parse(std::string_view source) {
        open_source(c, dir.write("keys.s", source));
        next_token(c);
        result = parse_keys(c, keys);
        flush_console(c);
    }
};

// On success `second` is 0 if the line defines one key. `next` is null where the position after
// the keys is left open.
struct LineCase {
    const char* source;
    int result;
    KeyCode first, second;  // checked on success
    const char* message;    // a line the console must show, or "" for none
    const char* next;       // the current token's text afterwards, when checked
};

// A second key counts only on the same line: after "<F1>" and a line break the current token is
// the "<" of the next line. Keys given as numbers draw a note with their name, but <0x5> has no
// name and draws none. Errors point at the "<" of the key concerned, so the third key of "<F1>
// <F2> <F3>" is reported at column 11.
TEST(KeyNames, ParseKeys) {
    const LineCase cases[] = {
        {"<F1> x", 1, 0x1070, 0, "", "x"},
        {"<F1> <Shift F2> x", 1, 0x1070, 0x1171, "", "x"},
        {"<F1><Ctrl a>x", 1, 0x1070, 0x0261, "", "x"},
        {"<F1> <=> x", 1, 0x1070, 0x003D, "", "x"},
        {"<F1>\n<F2> x", 1, 0x1070, 0, "", "<"},
        {"<0x1070> x", 1, 0x1070, 0, "Note    0005  (1,1)      Yav name for key <0x1070> is <F1>\n", "x"},
        {"<55> x", 1, 0x0037, 0, "Note    0005  (1,1)      Yav name for key <55> is <7>\n", "x"},
        {"<0x5> x", 1, 0x0005, 0, "", "x"},
        {"<F1> <F2> <F3>", 0, 0, 0, "Error   2216  (1,11)     Too many keys in definition\n", nullptr},
        {"<Nokey> x", 0, 0, 0, "Error   2213  (1,1)      unknown key <Nokey>\n", "x"},
        {"<Ctrl Shift F1> x", 0, 0, 0, "Error   2213  (1,1)      unknown key 'Shift' in <Ctrl Shift F1>\n", "x"},
        {"<Grey Enter> x", 0, 0, 0, "Error   2213  (1,1)      unknown key <Grey Enter>\n", "x"},
        {"<0x12g> x", 0, 0, 0, "Error   2213  (1,1)      unknown key <0x12g>\n", "x"},
        {"<F1> <Nokey> x", 0, 0, 0, "Error   2213  (1,6)      unknown key <Nokey>\n", "x"},
        {"<   > x", 0, 0, 0, "", nullptr},
        // Named constants stand for keys; variables do not.
        {"<MyKey> <myKEY> x", 1, 0x1070, 0x1070, "", "x"},
        {"<MyVar> x", 0, 0, 0, "Error   2213  (1,1)      unknown key <MyVar>\n", "x"},
    };
    for (const LineCase& lc : cases) {
        // Each case gets its own Compilation, because message_count and `out` would otherwise
        // carry over from the case before.
        KeyLine k;
        // The value is wider than a key on purpose: 0x11070 cut to 16 bits is 0x1070, the code of
        // F1.
        k.constant("MyKey", kKindVariable, kConstantFlags, 0x11070);
        // Same kind as MyKey and a value that would be a valid key, so the flags alone make the
        // difference between accepted and unknown.
        k.constant("MyVar", kKindVariable, SYM_DEFINED, 0x1070);
        k.parse(lc.source);
        EXPECT_EQ(k.result, lc.result) << lc.source;
        if (lc.result == 1) {
            EXPECT_EQ(k.keys[0], lc.first) << lc.source;
            EXPECT_EQ(k.keys[1], lc.second) << lc.source;
        }
        if (*lc.message != '\0') {
            EXPECT_NE(k.out.find(lc.message), std::string::npos) << lc.source << ":\n" << k.out;
            // Exactly one message, so a bad key may not set off further errors on the same line.
            EXPECT_EQ(k.c.diag.message_count, 1) << lc.source << ":\n" << k.out;
        } else {
            EXPECT_EQ(k.c.diag.message_count, 0) << lc.source << ":\n" << k.out;
        }
        if (lc.next != nullptr) {
            EXPECT_EQ(k.c.lex.current.text, lc.next) << lc.source;
        }
    }
}

}  // namespace
}  // namespace kc32
