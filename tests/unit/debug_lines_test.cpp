#include <gtest/gtest.h>

#include <vector>

#include "codegen/debug_lines.h"
#include "compilation.h"
#include "platform/io.h"

namespace kc32 {
namespace {

std::vector<int> positions(const Compilation& c) {
    std::vector<int> p;
    for (const DebugLine& d : c.debug_lines.entries) p.push_back(d.position);
    return p;
}

// Moves look only at the records of the current body while they stay above the earlier
// records, and fall back to every record when they reach below them: the results are those
// of moving every record each time.
TEST(DebugLines, MovesAndRemovalsAgreeWithAWalkOverEveryRecord) {
    Io io;
    Compilation c(io);
    debug_record_line(c, 5, 1);   // an earlier body
    debug_record_line(c, 20, 2);  // its last record, at the place the next body begins
    debug_begin_body(c);
    debug_record_line(c, 20, 3);
    debug_record_line(c, 25, 4);
    debug_record_line(c, 30, 5);

    debug_shift_lines(c, -1, 22);  // only above 22
    EXPECT_EQ(positions(c), (std::vector<int>{5, 20, 20, 24, 29}));
    debug_shift_lines(c, -3, 20);  // at 20 itself nothing moves
    EXPECT_EQ(positions(c), (std::vector<int>{5, 20, 20, 21, 26}));
    debug_shift_lines(c, 2, 4);  // below the earlier records: all of them move
    EXPECT_EQ(positions(c), (std::vector<int>{7, 22, 22, 23, 28}));
    debug_shift_lines(c, -1, 22);  // and every record is looked at from now on
    EXPECT_EQ(positions(c), (std::vector<int>{7, 22, 22, 22, 27}));

    debug_begin_body(c);
    debug_record_line(c, 40, 6);
    debug_forget_lines(c, 23);  // below the body's start: the earlier records above go too
    EXPECT_EQ(positions(c), (std::vector<int>{7, 22, 22, 22}));
    debug_record_line(c, 23, 7);
    debug_forget_lines(c, 23);
    EXPECT_EQ(positions(c), (std::vector<int>{7, 22, 22, 22}));
}

}  // namespace
}  // namespace kc32
