// What the editor relies on in every file kc32 writes for it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kc32::editor {

// The configuration area inside the editor's executable starts with these bytes,
// followed by the 16-bit area version.
inline constexpr std::array<std::uint8_t, 7> kAreaSignature = {0xFF, 0xFF, 'G', 'r', 'u', 'x', 'i'};
inline constexpr std::uint16_t kAreaVersion = 0x305A;
inline constexpr int kAreaSize = 3993;

// Kind byte of the burned-in area: normally 5, 254 with -~.
inline constexpr std::uint8_t kAreaKind = 5;
inline constexpr std::uint8_t kAreaKindAlternate = 254;

// Separate interface files, written next to the executable and loaded by the editor.
inline constexpr std::string_view kInterfaceFile = "yavui.dat";
inline constexpr std::string_view kSettingsFile = "yavcfg.dat";

// Base names tried for the editor's executable, in order, with ".exe".
inline constexpr std::array<std::string_view, 6> kEditorBaseNames = {"r", "r32", "t32", "r", "t", "u"};
inline constexpr std::string_view kEditorExtension = ".exe";

// Machine model: a frame's parameter area begins this many bytes above the frame base;
// a string is a 16-bit length followed by its bytes.
inline constexpr int kParameterAreaOffset = 12;

// The largest code image a compiled macro may hold.
inline constexpr int kImageLimit = 65504;

}  // namespace kc32::editor
