// The slot tables of the configuration area with their factory defaults, and the area built
// from them.
#include "ui/config_area.h"

#include <algorithm>
#include <initializer_list>

#include "codegen/set_constants.h"

namespace kc32 {

namespace {

// A 32-byte set as a string slot holds it: code n is bit n % 8 of byte n / 8. `ranges` are
// inclusive pairs.
constexpr std::array<char, kSetBytes> set_of(std::initializer_list<std::pair<int, int>> ranges) {
    std::array<char, kSetBytes> set{};
    for (auto [low, high] : ranges)
        for (int n = low; n <= high; ++n)
            set[static_cast<std::size_t>(n / 8)] = static_cast<char>(set[static_cast<std::size_t>(n / 8)] | (1 << (n % 8)));
    return set;
}

// Tab stops 4, 8, 16, 24, 40.
constexpr auto kVarTabs = set_of({{4, 4}, {8, 8}, {16, 16}, {24, 24}, {40, 40}});
// Digits, capitals, "_" and small letters.
constexpr auto kWordSet = set_of({{48, 57}, {65, 90}, {95, 95}, {97, 122}});
constexpr std::string_view kVarTabsDefault(kVarTabs.data(), kVarTabs.size());
constexpr std::string_view kWordSetDefault(kWordSet.data(), kWordSet.size());

// index, offset, slot size, maximum length, default
constexpr std::array<StringSlot, kStringSlotCount> STRING_SLOTS = {{
    { 0, 0x14B,  70,  65, "yavhelp"},
    { 1, 0x191, 260, 255, "" },
    { 2, 0x295, 260, 255, "" },
    { 3, 0x399, 260, 255, "" },
    { 4, 0x49D, 260, 255, "" },
    { 5, 0x5A1, 260, 255, "" },
    { 6, 0x6A5, 260, 255, "" },
    { 7, 0x7A9, 260, 255, "" },
    { 8, 0x8AD, 260, 255, "" },
    { 9, 0x9B1,  85,  80, "" },
    {10, 0xA06,  85,  80, "" },
    {11, 0xA5B,  11,   6, "I"},
    {12, 0xA66,  11,   6, "" },
    {13, 0xA71, 260, 255, "" },
    {14, 0xB75,  70,  65, "" },
    {15, 0xBBB, 133, 128, "ui s si c cpp h java pas inc bat prg txt doc html asm"},
    {16, 0xC40,  37,  32, kVarTabsDefault},
    {17, 0xC65,  37,  32, kWordSetDefault},
    {18, 0xC8A,   9,   4, "" },
    {19, 0xC93,   9,   4, "" },
    {20, 0xC9C,  37,  32, ".bak"},
    {21, 0xCC1, 260, 255, "" },
    {22, 0xDC5,  12,   7, "f"},
    {23, 0xDD1,  37,  32, "Courier New"},
    {24, 0xDF6,  37,  32, "Courier New"},
}};

// offset, index, default, ranged, minimum, maximum  // owner
constexpr std::array<IntSlot, kIntSlotCount> INT_SLOTS = {{
    {0xE1B,   0,     7, false, 0, 0},  // WinClipFormat
    {0xE1D,   1,   240, false, 0, 0},  // TextAttr
    {0xE1F,   2,    15, false, 0, 0},  // BlockAttr
    {0xE21,   3,   112, false, 0, 0},  // CursorInBlockAttr
    {0xE23,   4,   176, false, 0, 0},  // CursorAttr
    {0xE25,   5,   116, false, 0, 0},  // HiLiteAttr
    {0xE27,   6,   112, false, 0, 0},  // MenuTextAttr
    {0xE29,   7,   116, false, 0, 0},  // MenuTextLtrAttr
    {0xE2B,   8,   112, false, 0, 0},  // MenuBorderAttr
    {0xE2D,   9,    31, false, 0, 0},  // MenuSelectAttr
    {0xE2F,  10,    28, false, 0, 0},  // MenuSelectLtrAttr
    {0xE31,  11,   120, false, 0, 0},  // MenuGrayAttr
    {0xE33,  12,    23, false, 0, 0},  // MenuSelectGrayAttr
    {0xE35,  13,   240, false, 0, 0},  // CurrWinBorderAttr
    {0xE37,  14,   241, false, 0, 0},  // OtherWinBorderAttr
    {0xE39,  15,   112, false, 0, 0},  // EOFMarkerAttr
    {0xE3B,  16,   112, false, 0, 0},  // MsgAttr
    {0xE3D,  17,    31, false, 0, 0},  // StatusLineAttr
    {0xE3F,  18,   112, false, 0, 0},  // LineNumbersAttr
    {0xE41,  19,    23, false, 0, 0},  // HelpReplaceAttr, HelpSubTopicAttr, HelpTextAttr, HelpTopicAttr
    {0xE43,  20,    31, false, 0, 0},  // HelpBoldAttr
    {0xE45,  21,    29, false, 0, 0},  // HelpItalicsAttr
    {0xE47,  22,    26, false, 0, 0},  // HelpInfoAttr
    {0xE49,  23,    30, false, 0, 0},  // HelpLinkAttr
    {0xE4B,  24,     0, false, 0, 0},  // (unnamed)
    {0xE4D,  25,     0, false, 0, 0},  // (unnamed)
    {0xE4F,  26,     0, false, 0, 0},  // (unnamed)
    {0xE51,  27,   113, false, 0, 0},  // HelpSelectAttr
    {0xE53,  28,   244, false, 0, 0},  // Directive1Attr
    {0xE55,  29,   244, false, 0, 0},  // Directive2Attr
    {0xE57,  30,   244, false, 0, 0},  // Directive3Attr
    {0xE59,  31,   242, false, 0, 0},  // MultiLnDlmt1Attr
    {0xE5B,  32,   242, false, 0, 0},  // MultiLnDlmt2Attr
    {0xE5D,  33,   242, false, 0, 0},  // MultiLnDlmt3Attr
    {0xE5F,  34,   242, false, 0, 0},  // SingleLnDlmt1Attr
    {0xE61,  35,   242, false, 0, 0},  // SingleLnDlmt2Attr
    {0xE63,  36,   242, false, 0, 0},  // SingleLnDlmt3Attr
    {0xE65,  37,   245, false, 0, 0},  // Quote1Attr
    {0xE67,  38,   245, false, 0, 0},  // Quote2Attr
    {0xE69,  39,   245, false, 0, 0},  // Quote3Attr
    {0xE6B,  40,   242, false, 0, 0},  // ToEOL1Attr
    {0xE6D,  41,   242, false, 0, 0},  // ToEOL2Attr
    {0xE6F,  42,   242, false, 0, 0},  // ToEOL3Attr
    {0xE71,  43,   249, false, 0, 0},  // KeyWords1Attr
    {0xE73,  44,   246, false, 0, 0},  // KeyWords2Attr
    {0xE75,  45,   253, false, 0, 0},  // KeyWords3Attr
    {0xE77,  46,   252, false, 0, 0},  // KeyWords4Attr
    {0xE79,  47,   243, false, 0, 0},  // KeyWords5Attr
    {0xE7B,  48,   243, false, 0, 0},  // KeyWords6Attr
    {0xE7D,  49,   249, false, 0, 0},  // KeyWords7Attr
    {0xE7F,  50,   249, false, 0, 0},  // KeyWords8Attr
    {0xE81,  51,   249, false, 0, 0},  // KeyWords9Attr
    {0xE83,  52,   192, false, 0, 0},  // IncompleteQuoteAttr
    {0xE85,  53,   245, false, 0, 0},  // NumberAttr
    {0xE87,  54,    47, false, 0, 0},  // DateSeparator
    {0xE89,  55,    58, false, 0, 0},  // TimeSeparator
    {0xE8B,  56,     0, false, 0, 0},  // MouseRepeatDelay
    {0xE8D,  57,   254, false, 0, 0},  // LineDrawChar
    {0xE8F,  58,     7, false, 0, 0},  // PickFileFlags
    {0xE91,  59,     0, false, 0, 0},  // StartupFlags
    {0xE93,  60,    73, false, 0, 0},  // GuiStartupFlags
    {0xE95,  61,     0, false, 0, 0},  // KbdFlags
    {0xE97,  62,    18, false, 0, 0},  // ConFlags
    {0xE99,  63,     1, false, 0, 0},  // PriorityFlags
    {0xE9B,  64,    10, false, 0, 0},  // FontSize
    {0xE9D,  65,     0, false, 0, 0},  // FontFlags
    {0xE9F,  66,     1, false, 0, 0},  // (unnamed)
    {0xEA1,  67,     0, false, 0, 0},  // WinPosLeft
    {0xEA3,  68,     0, false, 0, 0},  // WinPosTop
    {0xEA5,  69,    10, false, 0, 0},  // PrinterFontSize
    {0xEA7,  70,     0, false, 0, 0},  // PrinterFontFlags
    {0xEA9,  71,     0, false, 0, 0},  // CursorTabWidth
    {0xEAB,  72,     0, false, 0, 0},  // StartupAnsiColor
    {0xEAD,  73,     0, false, 0, 0},  // (unnamed)
    {0xEAF,  74,     0, true, 0, 1},  // CenterFinds
    {0xEB1,  75,     1, true, 0, 1},  // ChangeShellPrompt
    {0xEB3,  76,     1, true, 0, 1},  // EquateEnhancedKbd
    {0xEB5,  77,     0, true, 0, 1},  // InsertLineBlocksAbove
    {0xEB7,  78,     1, true, 0, 1},  // LoadWildFromDOS
    {0xEB9,  79,     0, true, 0, 1},  // LoadWildFromInside
    {0xEBB,  80,     1, true, 0, 1},  // MakeBackups
    {0xEBD,  81,     0, true, 0, 1},  // PrintLineNumbers
    {0xEBF,  82,     0, true, 0, 1},  // PrintPause
    {0xEC1,  83,     1, true, 0, 1},  // PrintUseScreenFont
    {0xEC3,  84,     1, true, 0, 1},  // ProtectedSaves
    {0xEC5,  85,     0, true, 0, 1},  // QuitToPrompt
    {0xEC7,  86,     1, true, 0, 1},  // RemoveTrailingWhite
    {0xEC9,  87,     0, true, 0, 1},  // ReturnEqNextLine
    {0xECB,  88,     1, true, 0, 1},  // ShowHelpLine
    {0xECD,  89,     1, true, 0, 1},  // ShowStatusLine
    {0xECF,  90,     1, true, 0, 1},  // ShowMainMenu
    {0xED1,  91,     1, true, 0, 1},  // Beep
    {0xED3,  92,     1, true, 0, 1},  // StatusLineAtTop
    {0xED5,  93,     1, true, 0, 1},  // UnMarkAfterPaste
    {0xED7,  94,     0, true, 0, 1},  // UseCurrLineIfNoBlock
    {0xED9,  95,     1, true, 0, 1},  // UseMouse
    {0xEDB,  96,     0, true, 0, 1},  // PickFileChangesDir
    {0xEDD,  97,     1, true, 0, 1},  // RestoreDirOnExit
    {0xEDF,  98,     1, true, 0, 1},  // StatusLineUpdating
    {0xEE1,  99,     1, true, 0, 1},  // PersistentHistory
    {0xEE3, 100,     1, true, 0, 1},  // PersistentRecentFiles
    {0xEE5, 101,     0, true, 0, 1},  // TemplateExpansion
    {0xEE7, 102,     0, true, 0, 1},  // ZeroBasedTab
    {0xEE9, 103,     1, true, 0, 1},  // ShowSyntaxHilite
    {0xEEB, 104,     1, true, 0, 1},  // DetabColumnBlocks
    {0xEED, 105,     0, true, 0, 1},  // KeepUndoBeyondSave
    {0xEEF, 106,     0, true, 0, 1},  // UseCommonDialogs
    {0xEF1, 107,     0, true, 0, 1},  // TabShiftsBlock
    {0xEF3, 108,     0, true, 0, 1},  // DetabOnLoad
    {0xEF5, 109,     0, true, 0, 1},  // EntabOnSave
    {0xEF7, 110,     0, true, 0, 1},  // SingleInstance
    {0xEF9, 111,     0, true, 0, 1},  // SynHiInBlocks
    {0xEFB, 112,     0, true, 0, 0},  // (unnamed)
    {0xEFD, 113,     2, true, 0, 3},  // EOFType
    {0xEFF, 114,     4, true, 1, 12},  // DateFormat
    {0xF01, 115,     1, true, 0, 2},  // DisplayBoxed
    {0xF03, 116,     0, true, 0, 3},  // EOLType
    {0xF05, 117,  1000, true, 0, 1000},  // KillMax
    {0xF07, 118,     0, true, 0, 32000},  // LeftMargin
    {0xF09, 119,     1, true, 1, 7},  // LineDrawType
    {0xF0B, 120, 20000, true, 0, 65535},  // MaxHistorySize
    {0xF0D, 121,   500, true, 0, 5000},  // MaxHistoryPerList
    {0xF0F, 122,   500, true, 0, 10000},  // MaxRecentFiles
    {0xF11, 123,     0, true, 0, 255},  // CurrHistoryList
    {0xF13, 124,     9, true, 1, 36},  // MouseHoldTime
    {0xF15, 125,     2, true, 0, 2},  // MsgLevel (flags 0x04)
    {0xF17, 126,     0, true, 0, 255},  // PrintBotMargin
    {0xF19, 127,     1, true, 1, 65535},  // PrintCopies
    {0xF1B, 128,     0, true, 0, 65535},  // PrintFirstPage
    {0xF1D, 129,     0, true, 0, 65535},  // PrintLastPage
    {0xF1F, 130,     0, true, 0, 255},  // PrintLeftMargin
    {0xF21, 131,     1, true, 1, 256},  // PrintLineSpacing
    {0xF23, 132,     0, true, 0, 255},  // PrintLinesPerPage
    {0xF25, 133,     0, true, 0, 255},  // PrintRightMargin
    {0xF27, 134,     0, true, 0, 255},  // PrintTopMargin
    {0xF29, 135,    72, true, 0, 32000},  // RightMargin
    {0xF2B, 136,     0, true, 0, 2},  // SaveState
    {0xF2D, 137,     0, true, 0, 65535},  // StartupVideoMode
    {0xF2F, 138,     1, true, 0, 3},  // TabType
    {0xF31, 139,     2, true, 1, 4},  // TimeFormat
    {0xF33, 140,     0, true, 0, 1},  // ParaEndStyle
    {0xF35, 141,     0, true, 0, 2},  // FileLocking
    {0xF37, 142,     6, true, 0, 18},  // HelpLineDelay
    {0xF39, 143,     0, true, 0, 3},  // MouseBlockType
    {0xF3B, 144,     0, true, 0, 0},  // (unnamed)
    {0xF3D, 145,     1, true, 0, 2},  // AutoIndent
    {0xF3F, 146,     2, true, 1, 8},  // CurrWinBorderType
    {0xF41, 147,     1, true, 0, 1},  // Cursor (flags 0x04)
    {0xF43, 148,     1, true, 0, 1},  // ExpandTabs
    {0xF45, 149,     4, true, 0, 9},  // InsertCursorSize
    {0xF47, 150,     1, true, 0, 1},  // Insert
    {0xF49, 151,     0, true, 0, 1},  // LineDrawing
    {0xF4B, 152,     2, true, 0, 9},  // OverwriteCursorSize
    {0xF4D, 153,     1, true, 0, 1},  // ShowEofMarker
    {0xF4F, 154,     0, true, 0, 1},  // ShowLineNumbers
    {0xF51, 155,    32, true, 0, 255},  // StatusLineFillChar
    {0xF53, 156,     8, true, 1, 255},  // TabWidth
    {0xF55, 157,    74, true, 0, 246},  // SpecialEffects
    {0xF57, 158,     2, true, 1, 8},  // OtherWinBorderType
    {0xF59, 159,     0, true, 0, 2},  // WordWrap
    {0xF5B, 160,     0, true, 0, 80},  // Transparency
    {0xF5D, 161,     0, true, 0, 1},  // KeepWinOnTop
    {0xF5F, 162,     0, false, 0, 0},  // SaveSettingsEnd (system only)
    {0xF61, 163,     0, false, 0, 0},  // X1
    {0xF63, 164,     0, false, 0, 0},  // Y1
    {0xF65, 165,     0, false, 0, 0},  // MouseKey
    {0xF67, 166,     0, false, 0, 0},  // MouseX
    {0xF69, 167,     0, false, 0, 0},  // MouseY
    {0xF6B, 168,     0, false, 0, 0},  // LastMouseKey
    {0xF6D, 169,     0, false, 0, 0},  // LastMouseX
    {0xF6F, 170,     0, false, 0, 0},  // LastMouseY
    {0xF71, 171,     0, false, 0, 0},  // MouseEnabled (flags 0x01)
    {0xF73, 172,     0, false, 0, 0},  // LastKey
    {0xF75, 173,     0, false, 0, 0},  // Key
    {0xF77, 174,     0, false, 0, 0},  // (unnamed)
    {0xF79, 175,     0, false, 0, 0},  // (unnamed)
    {0xF7B, 176,     0, false, 0, 0},  // ReadFlags
    {0xF7D, 177,     0, true, 0, 1},  // Break (flags 0x04)
    {0xF7F, 178,     0, false, 0, 0},  // (unnamed)
    {0xF81, 179,     0, false, 0, 0},  // (unnamed)
    {0xF83, 180,     0, true, 0, 1},  // QuittingFile
    {0xF85, 181,     0, false, 0, 0},  // MenuBarY (system only)
    {0xF87, 182,     0, false, 0, 0},  // HiFind (system only)
    {0xF89, 183,     0, false, 0, 0},  // ReadInUse (system only)
    {0xF8B, 184,     0, false, 0, 0},  // Redrawn
    {0xF8D, 185,     1, false, 0, 0},  // StatusLineRow (flags 0x01)
    {0xF8F, 186,     0, false, 0, 0},  // HelpLevel (system only, flags 0x04)
    {0xF91, 187,     0, false, 0, 0},  // FooterLen (system only)
    {0xF93, 188,     0, false, 0, 0},  // BorderFlags (system only)
    {0xF95, 189,     0, false, 0, 0},  // CodePage (flags 0x04)
    {0xF97, 190,    44, false, 0, 0},  // ThousandsSeparator (flags 0x04)
}};

}  // namespace

std::span<const StringSlot> string_slots() { return STRING_SLOTS; }
std::span<const IntSlot> int_slots() { return INT_SLOTS; }

const StringSlot* string_slot_at(int offset) {
    for (const StringSlot& s : STRING_SLOTS)
        if (s.offset == offset) return &s;
    return nullptr;
}

const IntSlot* int_slot_at(int offset) {
    if (offset < kAreaFirstIntSlot || (offset - kAreaFirstIntSlot) % 2 != 0) return nullptr;
    const int index = (offset - kAreaFirstIntSlot) / 2;
    return index < kIntSlotCount ? &INT_SLOTS[static_cast<std::size_t>(index)] : nullptr;
}

int area_u16(const AreaBytes& area, int offset) {
    const auto at = static_cast<std::size_t>(offset);
    return area[at] | (area[at + 1] << 8);
}

std::uint32_t area_u32(const AreaBytes& area, int offset) {
    return static_cast<std::uint32_t>(area_u16(area, offset)) |
           (static_cast<std::uint32_t>(area_u16(area, offset + 2)) << 16);
}

void put_area_u16(AreaBytes& area, int offset, int value) {
    const auto at = static_cast<std::size_t>(offset);
    area[at] = static_cast<std::uint8_t>(value & 0xFF);
    area[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void put_area_u32(AreaBytes& area, int offset, std::uint32_t value) {
    put_area_u16(area, offset, static_cast<int>(value & 0xFFFF));
    put_area_u16(area, offset + 2, static_cast<int>(value >> 16));
}

std::string_view string_slot_text(const AreaBytes& area, const StringSlot& slot) {
    const int length = std::min(area_u16(area, slot.offset + 2), slot.max_length);
    return {reinterpret_cast<const char*>(area.data()) + slot.offset + 4, static_cast<std::size_t>(length)};
}

void put_string_slot(AreaBytes& area, const StringSlot& slot, std::string_view text) {
    text = text.substr(0, static_cast<std::size_t>(slot.max_length));
    auto* first = area.data() + slot.offset + 4;
    std::fill(first, first + slot.max_length + 1, std::uint8_t{0});
    std::copy(text.begin(), text.end(), first);
    put_area_u16(area, slot.offset + 2, static_cast<int>(text.size()));
}

AreaBytes factory_area() {
    AreaBytes area{};
    std::copy(editor::kAreaSignature.begin(), editor::kAreaSignature.end(), area.begin());
    put_area_u16(area, kAreaVersionAt, editor::kAreaVersion);
    area[kAreaKindAt] = editor::kAreaKind;
    for (int i = 0; i < 4; ++i) put_area_u32(area, kAreaSpecialsAt + 4 * i, 0xFFFFFFFFu);
    put_area_u32(area, kAreaKeyAssignmentsAt, 0xFFFFFFFFu);
    put_area_u32(area, kAreaPromptKeysAt, 0xFFFFFFFFu);
    for (const StringSlot& s : STRING_SLOTS) {
        put_area_u16(area, s.offset, s.max_length);
        put_string_slot(area, s, s.initial);
    }
    for (const IntSlot& s : INT_SLOTS) put_area_u16(area, s.offset, s.initial);
    return area;
}

}  // namespace kc32
