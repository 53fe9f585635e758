// A new jump takes over the records aimed at the place where it begins, however they came to
// be aimed there: emission asks the body table only when that place is not above every
// destination the table has held during the body.
#include <gtest/gtest.h>

#include "body_fixture.h"
#include "codegen/code_buffer.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "codegen/jumps.h"
#include "compilation.h"

namespace kc32 {
namespace {

struct JumpsTest : testing_support::BodyFixture {
    void fill(int count) {
        for (int i = 0; i < count; ++i) emit_opcode(c, INC);
    }
    const Fixup& body(std::size_t i) const { return c.body_fixups.records.at(i); }
};

TEST_F(JumpsTest, AKeyPlacedWhereAJumpBeginsIsCarriedOn) {
    const int key = emit_jump(c, false, -1, JF);
    fill(4);
    place_fixups(c.body_fixups, key, c.code.position);
    const int target = emit_jump(c, false, -1, JMP);
    EXPECT_EQ(body(0).destination, target);
}

TEST_F(JumpsTest, ARecordSentBehindAJumpIsCarriedOnByTheNextJump) {
    // The JT is aimed at the JF that follows, so it goes on behind it, where a JMP begins.
    const int key = emit_jump(c, false, -1, JT);
    fill(2);
    place_fixups(c.body_fixups, key, c.code.position);
    emit_jump(c, false, -1, JF);
    EXPECT_EQ(body(0).destination, c.code.position);
    const int target = emit_jump(c, false, -1, JMP);
    EXPECT_EQ(body(0).destination, target);
}

}  // namespace
}  // namespace kc32
