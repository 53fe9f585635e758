#include "driver/run.h"

#include "driver/compilation.h"

namespace kc32 {

[[noreturn]] void shutdown(Compilation& c) {
    c.driver.shutdown_started = true;
    throw ShutdownSignal{c.diag.highest_severity};
}

int run(const std::vector<std::string>& args, Io& io) {
    (void)args;
    Compilation c(io);
    try {
        shutdown(c);
    } catch (const ShutdownSignal& s) {
        return s.exit_code;
    }
}

}  // namespace kc32
