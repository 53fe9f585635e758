// The bytes of a code image as a vector, the form in which the tests compare code.
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/code_buffer.h"

namespace kc32::testing_support {

using Bytes = std::vector<std::uint8_t>;

inline Bytes image_bytes(const CodeBuffer& code) {
    auto image = code_image(code);
    return Bytes(image.begin(), image.end());
}

}  // namespace kc32::testing_support
