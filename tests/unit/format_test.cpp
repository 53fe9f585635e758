#include <gtest/gtest.h>

#include "diagnostics/format.h"

namespace kc32 {
namespace {

TEST(Format, Placeholder) { EXPECT_EQ(format_message("%d", {40000}), "-25536"); }

}  // namespace
}  // namespace kc32
