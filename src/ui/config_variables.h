// The configuration variables: the names a configuration section assigns and that Set, Query,
// Toggle, cfgint and cfgstr address, with where each one is kept.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kc32 {

struct Compilation;

// Flags of a configuration variable.
inline constexpr std::uint16_t kCfgNoSet = 0x01;           // Set is refused
inline constexpr std::uint16_t kCfgNoQuery = 0x02;         // Query is refused
inline constexpr std::uint16_t kCfgNotInSection = 0x04;    // not assignable in a configuration section
inline constexpr std::uint16_t kCfgSetByCommand = 0x08;    // Set calls the built-in `storage`
inline constexpr std::uint16_t kCfgQueryByCommand = 0x10;  // Query calls `storage` (+1 with 0x08)
inline constexpr std::uint16_t kCfgByCommand = kCfgSetByCommand | kCfgQueryByCommand;

struct ConfigVariable {
    std::uint8_t system_only;  // 1: found only in system mode
    std::string_view name;
    std::uint16_t flags;
    int type;                  // kTypeBool, kTypeInteger or kTypeString
    int storage;               // the slot's area offset, the built-in opcode (0x08, 0x10), or 0
    const char* note;          // non-null: no effect in this version; the text completes warning 108
};

inline constexpr int kConfigVariableCount = 276;

// The whole catalogue in name order.
std::span<const ConfigVariable> config_catalogue();

// The variable named `name` (without regard to case), or null; system-only entries are found
// only in system mode.
const ConfigVariable* find_config_variable(std::string_view name, bool system_mode);

// The current token as a variable: an unknown name is "configuration variable expected" (336,
// ends the run); an entry with a note gives warning 108 with the name as written.
const ConfigVariable& find_config_variable(Compilation& c);

// The number of the variable's integer slot (what cfgint yields and the run-time instructions
// take), or -1 when it has none.
int int_slot_index(const ConfigVariable& v);
// The number of the variable's string slot (what cfgstr yields), or -1 when it has none.
int string_slot_index(const ConfigVariable& v);

}  // namespace kc32
