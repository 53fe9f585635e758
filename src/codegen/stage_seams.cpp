// Operations the expression and call compilers reach into, owned by stages that are built
// on top of them: the configuration forms. Until that stage is in, each reports that the
// form is not available and ends the run.
#include "codegen/calls.h"
#include "codegen/expressions.h"
#include "diagnostics/report.h"

namespace kc32 {

std::int32_t compile_config_index(Compilation& c, int) {
    report_internal(c, "cfgint and cfgstr not available");
    return 0;
}

int compile_config_command(Compilation& c, int) {
    report_internal(c, "Configuration access not available");
    return 0;
}

int compile_indexed_config_command(Compilation& c, int) {
    report_internal(c, "Configuration access not available");
    return 0;
}

}  // namespace kc32
