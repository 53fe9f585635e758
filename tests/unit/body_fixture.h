// A compilation with its code buffer allocated and a procedure body open: the setting in which
// the code buffer and jump tests emit code directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/code_buffer.h"
#include "codegen/codegen_state.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "image_bytes.h"

namespace kc32::testing_support {


struct BodyFixture : ::testing::Test {
    std::string out;
    Io io;
    Compilation c{io};

    BodyFixture() {
        io.capture = &out;
        c.options.quiet = true;
        allocate_code_buffer(c);
        c.gen.decl_context = kContextProcedure;
    }
    // The code image emitted so far.
    Bytes bytes() const {
        return testing_support::image_bytes(c.code);
    }
    // Everything printed on the console so far.
    std::string text() {
        flush_console(c);
        return out;
    }
};

}  // namespace kc32::testing_support
