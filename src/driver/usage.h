// The command-line syntax text shown by -?, /? and after a command-line error.
#pragma once

#include <string_view>

namespace kc32 {

// One text printed as it stands, both for the "?" choice of the interactive menu and when option
// parsing ends in kShowUsage. It brings its own leading and final line breaks, so callers add
// none. Nothing ties it to the parser: a changed option letter or default extension has to be
// changed here by hand, and parse_options also accepts letters not listed, such as -q.
inline constexpr std::string_view kUsageText =
    "\n"
    "Syntax:  KC32 [options] <source> [<macro>]\n"
    "\n"
    "source      - Macro source or interface filename.\n"
    "              If standalone macro, default extension is '.s'\n"
    "              If burning in a new configuration, default extension is '.ui'\n"
    "macro       - Optional macro filename. Default is <source> with .mac extension\n"
    "\n"
    "                               Options\n"
    "\n"
    "-b[Editor]  - Burn-in new interface into the editor\n"
    "              [Editor] is optional filename of Yav executable\n"
    "              Default is 't32.exe'\n"
    "-s[Path]    - Same as -b, except the interface is written to disk\n"
    "              [Path] is optional path of where to write the interface\n"
    "-m[Mapfile] - Generate map file\n"
    "              [Mapfile] is optional name of map file\n"
    "              Default is <source> with '.map' extension\n"
    "-dSym[=Val] - Define symbol Sym and optionally define to constant value Val\n"
    "-v          - Generate macro debugger information\n"
    "-!          - No prompting\n"
    "-? or /?    - Show Syntax\n";

}  // namespace kc32
