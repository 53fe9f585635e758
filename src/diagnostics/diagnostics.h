// Diagnostic state of one run: counters, the warning switches and the report level.
#pragma once

#include <array>
#include <string_view>

namespace kc32 {

// One row of the table of switches that silence individual notes and warnings.
struct WarningSwitch {
    std::string_view name;
    int number;
};

// Row 0 is the switch that is never turned off.
inline constexpr std::array<WarningSwitch, 17> kWarningSwitches = {{
    {"", 0},
    {"DeclaredButNeverUsed", 1},
    {"AssignedButNeverUsed", 2},
    {"InfiniteLoop", 3},
    {"MenuWidthTooLarge", 4},
    {"YavKeyName", 5},
    {"CreateLoadableMacros", 6},
    {"MessageDirective", 7},
    {"UsedBeforeInitialization", 101},
    {"NotInitialized", 102},
    {"DivideByZero", 103},
    {"ReturnValueExpected", 104},
    {"StringTruncated", 105},
    {"DuplicateKeyDefined", 106},
    {"TooManyElementsInArray", 107},
    {"NotUsed", 108},
    {"WarnDirective", 109},
}};

inline constexpr int kMessageLimit = 256;

struct Diagnostics {
    int message_count = 0;     // MessageCount: reported diagnostics (suppressed ones excluded)
    int error_count = 0;       // ErrorCount: reported diagnostics numbered 200 or more
    int highest_severity = 0;  // HighestSeverity: 0, 1 or 2; the exit code
    int shown_file = 0;        // ShownFile: file index of the last "File: " line
    int report_level = 2;      // ReportLevel: 1 while burning in, else 2
    bool closing = false;      // the run is being closed: a fatal report no longer unwinds
    std::array<bool, kWarningSwitches.size()> switch_on{};

    Diagnostics() { switch_on.fill(true); }
};

// Index of the switch row for a note or warning number, or -1 when there is none.
int warning_switch_index(int number);

// Index of the switch row with this name (any case), or -1.
int warning_switch_by_name(std::string_view name);

}  // namespace kc32
