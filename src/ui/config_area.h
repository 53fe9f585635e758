// The configuration area: the editor's 3993-byte settings block. A 329-byte header (signature,
// version, kind, the positions and section table of a compiled interface, the burn-in
// records) is followed by 25 string slots and 191 integer slots. The compiler keeps one copy,
// starting from the factory defaults, that a configuration section changes and the writers
// put at the head of a compiled interface.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "output/editor_contract.h"

namespace kc32 {

using AreaBytes = std::array<std::uint8_t, editor::kAreaSize>;

// Header fields (byte offsets into the area).
inline constexpr int kAreaVersionAt = 0x007;
inline constexpr int kAreaKindAt = 0x009;
inline constexpr int kAreaSpecialsAt = 0x00A;        // Main, WhenLoaded, WhenPurged, MainMenu
inline constexpr int kAreaSectionsAt = 0x01A;        // four entries: 16-bit size, 32-bit offset
inline constexpr int kAreaKeyAssignmentsAt = 0x032;  // help text "KeyAssignments"
inline constexpr int kAreaPromptKeysAt = 0x036;      // key definition "PromptKeys"
inline constexpr int kAreaBaseSizeAt = 0x03A;        // executable size without an interface
inline constexpr int kAreaSettingsDateAt = 0x03E;
inline constexpr int kAreaSettingsTimeAt = 0x040;
inline constexpr int kAreaInterfaceDateAt = 0x042;
inline constexpr int kAreaInterfaceTimeAt = 0x044;
inline constexpr int kAreaInterfaceLengthAt = 0x046;
inline constexpr int kAreaInterfaceNameAt = 0x04A;   // 255 bytes, zero-terminated
inline constexpr int kAreaInterfaceNameSize = 255;
inline constexpr int kAreaHeaderSize = 0x149;        // 329, the reserved word included
inline constexpr int kAreaFirstSlot = 0x14B;
inline constexpr int kAreaFirstIntSlot = 0xE1B;

// Kind byte of an area heading a compiled file or written as a settings file.
inline constexpr std::uint8_t kAreaKindFile = 1;

// A string slot: 16-bit maximum length m, 16-bit current length, m bytes of text and a zero
// byte, m + 5 bytes in all.
struct StringSlot {
    int index;
    int offset;
    int size;
    int max_length;
    std::string_view initial;
};

// An integer slot of 16 bits. `ranged` slots are checked against min..max when a
// configuration section assigns them.
struct IntSlot {
    int offset;
    int index;
    int initial;
    bool ranged;
    int min;
    int max;
};

inline constexpr int kStringSlotCount = 25;
inline constexpr int kIntSlotCount = 191;

std::span<const StringSlot> string_slots();
std::span<const IntSlot> int_slots();

// The slot starting at `offset`, or null.
const StringSlot* string_slot_at(int offset);
const IntSlot* int_slot_at(int offset);

// The area as it leaves the factory: signature, version, kind 5, no specials (-1), every
// slot at its default.
AreaBytes factory_area();

// Little-endian access to the area.
int area_u16(const AreaBytes& area, int offset);
std::uint32_t area_u32(const AreaBytes& area, int offset);
void put_area_u16(AreaBytes& area, int offset, int value);
void put_area_u32(AreaBytes& area, int offset, std::uint32_t value);

// The text a string slot holds now.
std::string_view string_slot_text(const AreaBytes& area, const StringSlot& slot);
// Stores `text` (at most the slot's maximum length) with its zero byte and current length.
void put_string_slot(AreaBytes& area, const StringSlot& slot, std::string_view text);

// The compiler's copy of the area and whether a configuration section is to be written.
struct ConfigState {
    AreaBytes area = factory_area();
    bool config_present = false;
    int key_assignments_at = -1;  // image position of the packed text of "KeyAssignments"
};

}  // namespace kc32
