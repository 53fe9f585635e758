// Number to text, shared by the formatter, the folding of str and the later writers.
#pragma once

#include <cstdint>
#include <string>

namespace kc32 {

// A 32-bit value as text in a radix from 2 to 36: lower-case digits, no leading zeros;
// a "-" only for negative values in radix 10; an empty text for any other radix.
std::string number_to_text(std::int32_t value, int radix);

}  // namespace kc32
