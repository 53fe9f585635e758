// The configuration section: `config` ... `endconfig`, whose assignments change the compiler's
// copy of the configuration area.
#pragma once

namespace kc32 {

struct Compilation;

// Entered on `config`; returns after `endconfig` with the section's constants discarded.
void compile_config_section(Compilation& c);

}  // namespace kc32
