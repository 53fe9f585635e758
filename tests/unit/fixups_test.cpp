/*
 * Exercises the life of a jump or address reference: emission adds a record to a fixup table, a
 * later position replaces its negative key, and resolution writes the operand. Jumps go through
 * the body table, where resolution may also cut a three-byte jump to two bytes; calls and menu
 * references go through the global table and receive absolute addresses. Both tables refer to one
 * code buffer, so cutting a byte has to move records in both of them, and line records as well.
 * Bodies are therefore resolved before global references. The last tests drive the same tables
 * through labels and goto statements read from a source text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "body_fixture.h"
#include "codegen/code_buffer.h"
#include "codegen/emit.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "codegen/jumps.h"
#include "codegen/labels.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/run.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "symbols/symbol_hooks.h"
#include "symbols/symbols.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::Bytes;

// Adds two shorthands to the shared body fixture, whose compilation state c the tests drive
// directly. Reading a record through body() is bounds-checked, so a wrong index raises an
// exception instead of reading past the table.
struct FixupsTest : testing_support::BodyFixture {
    // Emits count one-byte opcodes, so count is also the number of bytes by which the code
    // position advances. The distances in the tests depend on that.
    void fill(int count, int byte = INC) {
        for (int i = 0; i < count; ++i) emit_opcode(c, byte);
    }
    const Fixup& body(std::size_t i) const { return c.body_fixups.records.at(i); }
};

// The count must not be negative: the cast to size_t would turn it into an enormous length.
Bytes repeated(int count, std::uint8_t byte) { return Bytes(static_cast<std::size_t>(count), byte); }

// Joins the parts in order. A braced part such as {RET} is a sequence holding that one byte, not a
// length, so literal instruction bytes can be mixed with the results of repeated().
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(FixupsTest, ForwardJumpOf127BecomesShortAnd128StaysLong) {
    // The distance is measured from the displacement field at position 1 on the long form.
    for (int distance : {127, 128}) {
        // Rewinding the code does not empty the table, so each round does both; records of the
        // previous round would otherwise be resolved against the new code.
        set_position(c, 0);
        reset_fixup_table(c.body_fixups);
        int key = emit_jump(c, false, -1, JMP);
        // The long jump fills bytes 0 to 2, so distance - 2 more bytes put the target at 1 +
        // distance. For 127 the target is 128; cutting one operand byte moves it to 127 while the
        // field stays at 1, which is why the short form holds 126.
        fill(distance - 2);
        place_fixups(c.body_fixups, key, c.code.position);
        emit_opcode(c, RET);
        resolve_body_fixups(c);

        Bytes expected = distance == 127
                             ? concat({{JMPS, 126}, repeated(125, INC), {RET}})
                             : concat({{JMP, 0x80, 0x00}, repeated(126, INC), {RET}});
        EXPECT_EQ(bytes(), expected) << distance;
        EXPECT_EQ(c.gen.body_length, static_cast<int>(expected.size()));
    }
}

TEST_F(FixupsTest, BackwardJumpOfMinus128BecomesShortAndMinus129StaysLong) {
    for (int distance : {-128, -129}) {
        set_position(c, 0);
        reset_fixup_table(c.body_fixups);
        fill(-distance - 1);  // the field lands at -distance, the target is 0
        emit_jump(c, false, 0, JMP);
        resolve_body_fixups(c);

        // The byte cut from a backward jump lies behind its field, so neither field nor target
        // moves and the displacement is unchanged: -128 is stored as 0x80. The long form stores
        // -129 low byte first, as 0x7F 0xFF.
        Bytes expected = distance == -128 ? concat({repeated(127, INC), {JMPS, 0x80}})
                                          : concat({repeated(128, INC), {JMP, 0x7F, 0xFF}});
        EXPECT_EQ(bytes(), expected) << distance;
    }
}

TEST_F(FixupsTest, EachJumpIsJudgedAfterTheCutsBeforeItOnly) {
    // A backward jump of -129 over a field shortened before it comes within reach.
    set_position(c, 0);
    reset_fixup_table(c.body_fixups);
    emit_opcode(c, INC);                   // 0: the loop top
    int k = emit_jump(c, false, -1, JMP);  // 1: JMP, field 2
    fill(2);
    place_fixups(c.body_fixups, k, c.code.position);
    fill(122);
    // The first jump goes from field 2 to 6, a distance of 4, and is cut. That pulls this field
    // from 129 to 128 while the target stays at 0, so the distance is exactly -128 when this
    // jump's turn comes.
    emit_jump(c, false, 0, JMP);  // 128: JMP, field 129, back by 129
    resolve_body_fixups(c);
    EXPECT_EQ(bytes(), concat({{INC, JMPS, 3}, repeated(124, INC), {JMPS, 0x80}}));

    // A forward jump of 128 over a field shortened after it was judged stays long.
    set_position(c, 0);
    reset_fixup_table(c.body_fixups);
    int far = emit_jump(c, false, -1, JMP);   // 0: JMP, field 1
    int near = emit_jump(c, false, -1, JMP);  // 3: JMP, field 4
    fill(2);
    place_fixups(c.body_fixups, near, c.code.position);
    fill(121);
    // The far jump is judged first, at 129 - 1 = 128, and stays long. Cutting the near jump then
    // moves the target to 128, so 127 is written in the long form: a jump already judged is not
    // reconsidered.
    place_fixups(c.body_fixups, far, c.code.position);
    emit_opcode(c, RET);  // 129
    resolve_body_fixups(c);
    EXPECT_EQ(bytes(), concat({{JMP, 0x7F, 0x00, JMPS, 3}, repeated(123, INC), {RET}}));
}

// Follows one body through two cuts and checks everything that holds a code position: the bytes,
// the records of both tables, the line records and the body length.
TEST_F(FixupsTest, CompactionMovesLaterBytesFixupsAndLineRecords) {
    c.options.debug_info = true;
    fill(10, HALT);  // code of an earlier body
    // Resolution has to leave the ten bytes before this start alone, and the body length is
    // counted from here: 226 bytes less two cuts is 224, less 10 gives 214.
    c.gen.body_start = 10;

    int k1 = emit_jump(c, true, -1, JF);  // 10: JF, field 11
    emit_literal(c, 1);                   // 13
    emit_opcode(c, CALL);                 // 14: call of a procedure not placed yet
    // A destination of -1 asks for a new key, which is returned and later handed to place_fixups.
    // The record belongs to the global table although the call sits inside the body, so the body's
    // cuts must reach that table too.
    int g = add_fixup(c, c.global_fixups, -1, c.code.position, FIX_REF);
    emit_word(c, 0);
    place_fixups(c.body_fixups, k1, c.code.position);
    debug_record_line(c, c.code.position, 5);
    emit_opcode(c, INC);                  // 17
    int k2 = emit_jump(c, true, -1, JMP);  // 18: JMP, field 19
    fill(200);                            // 21 .. 220
    place_fixups(c.body_fixups, k2, c.code.position);
    debug_record_line(c, c.code.position, 7);
    int loop_top = c.code.position;
    emit_literal(c, 0);                   // 221
    emit_jump(c, true, loop_top, JT);     // 222: JT, field 223, back by 2
    place_fixups(c.global_fixups, g, c.code.position);
    emit_opcode(c, RET);                  // 225
    ASSERT_EQ(c.code.position, 226);

    resolve_body_fixups(c);

    // The JF and the backward JT lose a byte each; the long JMP stays (202 after the first cut).
    Bytes expected = concat({repeated(10, HALT),
                             {JFS, 5, LDLITONE, CALL, 0x00, 0x00, INC, JMP, 202, 0x00},
                             repeated(200, INC),
                             {LDLITZERO, JTS, 0xFE, RET}});
    EXPECT_EQ(bytes(), expected);
    EXPECT_EQ(c.gen.body_length, 214);
    EXPECT_EQ(body(0).kind, JFS);
    EXPECT_EQ(body(1).kind, JMP);
    EXPECT_EQ(body(2).kind, JTS);

    const Fixup& call = c.global_fixups.records.at(0);
    // The field was at 15 and lies behind the first cut only, so it moves by one. The destination
    // was 225, behind both cuts, and moves by two.
    EXPECT_EQ(call.origin, 14);
    EXPECT_EQ(call.destination, 223);  // the RET
    ASSERT_EQ(c.debug_lines.entries.size(), 2u);
    EXPECT_EQ(c.debug_lines.entries[0].position, 16);   // the INC
    EXPECT_EQ(c.debug_lines.entries[1].position, 220);  // the LDLITZERO

    // Must follow the body's resolution, because the cuts change both where the address is written
    // and which address it is.
    resolve_global_fixups(c);
    EXPECT_EQ(bytes()[14], 223);
    EXPECT_EQ(bytes()[15], 0);
    EXPECT_EQ(c.diag.error_count, 0);
}

TEST_F(FixupsTest, LineRecordsMoveOnlyWithTheBodyTableAndOnlyWithDebugInformation) {
    c.debug_lines.entries = {{1, 1, 5}, {1, 2, 20}};
    // Shifts what lies above position 10 by -1. With debug information on, the entry at 5 stays
    // and the one at 20 becomes 19; the shift of the global table in between must not move the
    // lines a second time.
    shift_fixups(c, c.body_fixups, -1, 10);
    EXPECT_EQ(c.debug_lines.entries[1].position, 20);  // -v is off

    c.options.debug_info = true;
    shift_fixups(c, c.global_fixups, -3, 10);
    EXPECT_EQ(c.debug_lines.entries[1].position, 20);
    shift_fixups(c, c.body_fixups, -1, 10);
    EXPECT_EQ(c.debug_lines.entries[0].position, 5);
    EXPECT_EQ(c.debug_lines.entries[1].position, 19);
}

// When a recorded jump lands on a new jump, its own condition may already decide what the second
// one does. With the same condition, or an unconditional second jump, it takes over the new
// target; with the opposite condition it continues behind the second jump; if nothing is known
// about the condition, the record is kept.
TEST_F(FixupsTest, AJumpLandingOnAJumpIsRedirected) {
    struct Case {
        int first_kind;   // kind of the record aimed at the new jump
        int second_kind;  // the jump emitted there
        const char* outcome;
    } cases[] = {
        {JF, JMP, "target"}, {JT, JMP, "target"}, {FIX_REF, JMP, "target"},
        {JF, JF, "target"},  {JT, JT, "target"},  {JT, JF, "behind"},
        {JF, JT, "behind"},  {JMP, JF, "kept"},   {FIX_REF, JT, "kept"},
    };
    for (const auto& tc : cases) {
        set_position(c, 0);
        reset_fixup_table(c.body_fixups);
        int here = 5;
        fill(here);
        // The destination comes before the origin in the arguments: this record's field is at 1
        // and it aims at 5, the place where the next jump is emitted.
        add_fixup(c, c.body_fixups, here, 1, tc.first_kind);
        int target = emit_jump(c, true, -1, tc.second_kind);
        // For "behind" the expected destination is 5 + 3 = 8, because the new jump is still in its
        // three-byte form at this point.
        int expected = std::string(tc.outcome) == "target"   ? target
                       : std::string(tc.outcome) == "behind" ? here + 3
                                                             : here;
        EXPECT_EQ(body(0).destination, expected) << tc.first_kind << " then " << tc.second_kind;
    }

    // Inactive records are carried on too; the no-fusion switch turns redirection off.
    set_position(c, 0);
    reset_fixup_table(c.body_fixups);
    add_fixup(c, c.body_fixups, 0, 5, JF);
    // The bounds are exclusive, so 4 and 6 cancel exactly the record whose origin is 5.
    cancel_fixups(c.body_fixups, 4, 6);
    int target = emit_jump(c, true, -1, JMP);
    EXPECT_EQ(body(0).destination, target);

    set_position(c, 0);
    reset_fixup_table(c.body_fixups);
    add_fixup(c, c.body_fixups, 0, 5, JF);
    c.gen.no_fusion = true;
    emit_jump(c, true, -1, JMP);
    EXPECT_EQ(body(0).destination, 0);
}

TEST_F(FixupsTest, AJumpOverAJumpIsPatchedToTheFinalTarget) {
    // if a and b: the JF of "and" lands on the JF of the if and takes its key.
    emit_load(c, -8, false);
    int k_and = emit_jump(c, true, -1, JF);  // 2
    emit_load(c, -12, false);
    // The placement has to come before the next jump is emitted: it gives the first record the
    // destination 7, and emit_jump then finds a record aimed at its own position and replaces that
    // 7 with its own key.
    place_fixups(c.body_fixups, k_and, c.code.position);
    int k_if = emit_jump(c, true, -1, JF);  // 7
    EXPECT_EQ(body(0).destination, k_if);
    emit_opcode(c, INC);
    place_fixups(c.body_fixups, k_if, c.code.position);
    emit_opcode(c, RET);
    resolve_body_fixups(c);
    // Both jumps go to the RET at 9: the first from field 3, the second from field 7.
    EXPECT_EQ(bytes(), (Bytes{LDLOCALB, 0xF8, JFS, 6, LDLOCALB, 0xF4, JFS, 2, INC, RET}));
}

TEST_F(FixupsTest, ConditionalJumpAbsorbsAPrecedingNot) {
    emit_load(c, -8, false);
    emit_opcode(c, NOT);
    int key = emit_jump(c, true, -1, JF);
    // The NOT at 2 is gone and the inverted jump stands in its place, with its field at 3. Until
    // resolution the operand holds 2, the distance from the field to the instruction directly
    // behind the long jump.
    EXPECT_EQ(bytes(), (Bytes{LDLOCALB, 0xF8, JT, 0x02, 0x00}));
    EXPECT_EQ(body(0).kind, JF);  // the record keeps the kind asked for
    EXPECT_EQ(body(0).origin, 3);
    emit_opcode(c, INC);
    place_fixups(c.body_fixups, key, c.code.position);
    resolve_body_fixups(c);
    // The short form follows the opcode written, not the record's kind; field 3 + 2 = the end.
    EXPECT_EQ(bytes(), (Bytes{LDLOCALB, 0xF8, JTS, 2, INC}));

    // The first three rows each block the fusion in a different way: the caller does not allow it,
    // the jump is unconditional, or the switch is on. The fourth is the contrast, where the NOT is
    // absorbed and JT becomes JF. Setting the switch for each row keeps the third from affecting
    // the fourth.
    struct Case {
        bool fusion;
        int kind;
        bool switch_on;
        Bytes expected;
    } kept[] = {
        {false, JF, false, {NOT, JF, 0x02, 0x00}},
        {true, JMP, false, {NOT, JMP, 0x02, 0x00}},
        {true, JT, true, {NOT, JT, 0x02, 0x00}},
        {true, JT, false, {JF, 0x02, 0x00}},
    };
    for (const auto& tc : kept) {
        set_position(c, 0);
        reset_fixup_table(c.body_fixups);
        c.gen.no_fusion = tc.switch_on;
        emit_opcode(c, NOT);
        emit_jump(c, tc.fusion, -1, tc.kind);
        EXPECT_EQ(bytes(), tc.expected) << tc.fusion << " " << tc.kind << " " << tc.switch_on;
    }
}

// For a known target emit_jump returns the target it used, not a key. Removing the NOT at 4 leaves
// target 2 unchanged, while target 4 becomes 3.
TEST_F(FixupsTest, FusionMovesAKnownTargetAtOrBehindTheRemovedNotBackByOne) {
    fill(4);
    emit_opcode(c, NOT);  // 4
    EXPECT_EQ(emit_jump(c, true, 2, JF), 2);
    set_position(c, 4);
    reset_fixup_table(c.body_fixups);
    emit_opcode(c, NOT);
    EXPECT_EQ(emit_jump(c, true, 4, JF), 3);
}

TEST_F(FixupsTest, ALabelJumpedToTwiceBeforeItsDefinitionPatchesBoth) {
    int key = emit_jump(c, false, -1, JMP);
    emit_opcode(c, INC);
    // Passing an existing key in place of -1 makes the new record share it, so one place_fixups
    // call settles both jumps.
    EXPECT_EQ(emit_jump(c, false, key, JMP), key);
    fill(2);
    EXPECT_EQ(body(0).destination, key);
    EXPECT_EQ(body(1).destination, key);
    place_fixups(c.body_fixups, key, c.code.position);
    emit_opcode(c, RET);
    resolve_body_fixups(c);
    // Both reach the RET at 7: from field 1 by 6, from field 4 by 3.
    EXPECT_EQ(bytes(), (Bytes{JMPS, 6, INC, JMPS, 3, INC, INC, RET}));
}

// A fresh table's counter stands at -3 and is lowered before use, which makes -4 the first key.
// Keys are negative so that they cannot be confused with code positions, and -1 is kept as the
// request for a new one. At INT32_MIN no lower value exists, so the request stops the run instead
// of wrapping.
TEST_F(FixupsTest, KeysCountDownFromMinus4AndRunOut) {
    EXPECT_EQ(new_fixup_key(c, c.body_fixups), -4);
    EXPECT_EQ(add_fixup(c, c.body_fixups, -1, 0, JMP), -5);
    EXPECT_EQ(new_fixup_key(c, c.global_fixups), -4);  // each table counts for itself
    c.body_fixups.key_counter = INT32_MIN;
    EXPECT_THROW(new_fixup_key(c, c.body_fixups), FatalStop);
    EXPECT_NE(text().find("Fixup table overflow"), std::string::npos);
}

TEST_F(FixupsTest, RecordsGrowGeometricallyAndCarryTheTokenPosition) {
    c.lex.current.file = 2;
    c.lex.current.line = 17;
    c.lex.current.column = 4;
    // Room for 64 comes with the first record; after that the room at least doubles each
    // time it runs out, so 2,000 records are copied only a handful of times.
    add_fixup(c, c.body_fixups, 0, 0, JMP);
    EXPECT_EQ(c.body_fixups.records.capacity(), 64u);
    int growths = 0;
    for (int i = 1; i < 2000; ++i) {
        const std::size_t before = c.body_fixups.records.capacity();
        add_fixup(c, c.body_fixups, 0, i, JMP);
        if (c.body_fixups.records.capacity() != before) {
            EXPECT_GE(c.body_fixups.records.capacity(), 2 * before);
            ++growths;
        }
    }
    EXPECT_EQ(growths, 5);  // 128, 256, 512, 1024, 2048
    // Index 64 is the 65th record, the first one added after the initial room ran out, so it shows
    // that growing keeps the source position as well as the origin.
    EXPECT_EQ(body(64).origin, 64);
    EXPECT_EQ(body(64).file, 2);
    EXPECT_EQ(body(64).line, 17);
    EXPECT_EQ(body(64).column, 4);
    EXPECT_EQ(body(0).origin, 0);  // contents kept
}

TEST_F(FixupsTest, TableOperationsSkipCancelledRecords) {
    FixupTable& t = c.body_fixups;
    add_fixup(c, t, -4, 10, JMP);
    add_fixup(c, t, -4, 20, JMP);
    add_fixup(c, t, 50, 30, JMP);
    cancel_fixups(t, 10, 30);  // strictly between: only the record at 20
    EXPECT_EQ(t.records[0].active, 1);
    EXPECT_EQ(t.records[1].active, 0);
    EXPECT_EQ(t.records[2].active, 1);

    place_fixups(t, -4, 40);
    EXPECT_EQ(t.records[0].destination, 40);
    EXPECT_EQ(t.records[1].destination, -4);
    EXPECT_TRUE(has_fixup_to(t, 40));
    EXPECT_FALSE(has_fixup_to(t, -4));

    // Origin and destination are compared with the position separately. The record at 10 keeps its
    // origin, but its destination goes from 40 to 37; the record at 30 has both ends above 20, so
    // both move by -3.
    shift_fixups(c, t, -3, 20);
    EXPECT_EQ(t.records[0].origin, 10);
    EXPECT_EQ(t.records[0].destination, 37);
    EXPECT_EQ(t.records[1].origin, 20);
    EXPECT_EQ(t.records[2].origin, 27);
    EXPECT_EQ(t.records[2].destination, 47);
}

TEST_F(FixupsTest, ShiftingTheNewestRecordsKeepsTheOrderByOrigin) {
    // The newest one or two records are moved on their own when they stay above the records
    // below them; otherwise, or with more records above the position, the general shift puts
    // them in order. A cancellation by origin afterwards finds exactly the records in range.
    struct Case {
        // Records keep their index when shifted, even if their origins no longer ascend, as in
        // {10, 6, 7}. Both result lists are therefore given by index.
        std::vector<int> origins;
        int delta;
        std::vector<int> shifted;
        int lower, upper;             // cancel_fixups(lower, upper) afterwards
        std::vector<int> still_active;
    } cases[] = {
        {{10, 21}, -3, {10, 18}, 9, 11, {0, 1}},                 // one record, stays above
        {{10, 21, 22}, -3, {10, 18, 19}, 17, 20, {1, 0, 0}},     // two records, stay above
        {{10, 21, 22}, -15, {10, 6, 7}, 5, 8, {1, 0, 0}},        // falls below the record at 10
        {{10, 21, 22, 23}, -1, {10, 20, 21, 22}, 19, 21, {1, 0, 1, 1}},  // three above
        {{10, 21}, 4, {10, 25}, 20, 30, {1, 0}},                 // moved up
    };
    for (const Case& k : cases) {
        reset_fixup_table(c.global_fixups);
        FixupTable& t = c.global_fixups;
        for (int origin : k.origins) add_fixup(c, t, -1, origin, FIX_REF);
        shift_fixups(c, t, k.delta, 20);
        for (std::size_t i = 0; i < k.origins.size(); ++i)
            EXPECT_EQ(t.records[i].origin, k.shifted[i]) << k.delta << " record " << i;
        // The bounds are exclusive here as well: in the fourth row 19 and 21 cancel the record at
        // 20 and leave the one at 21 active.
        cancel_fixups(t, k.lower, k.upper);
        for (std::size_t i = 0; i < k.origins.size(); ++i)
            EXPECT_EQ(t.records[i].active, k.still_active[i]) << k.delta << " record " << i;
    }
}

// The declaration context decides which table loses its newest record. Dropping from an empty
// table stops the run. A reset restores the key counter and clears the break key but leaves the
// continue key as it was.
TEST_F(FixupsTest, DropAndResetWorkOnTheRightTable) {
    add_fixup(c, c.body_fixups, 0, 1, JMP);
    add_fixup(c, c.global_fixups, 0, 1, FIX_REF);
    drop_last_fixup(c);  // inside a body: the body table
    EXPECT_TRUE(c.body_fixups.records.empty());
    EXPECT_EQ(c.global_fixups.records.size(), 1u);

    c.body_fixups.continue_key = 33;
    c.body_fixups.break_key = -9;
    new_fixup_key(c, c.body_fixups);
    reset_fixup_table(c.body_fixups);
    EXPECT_EQ(c.body_fixups.key_counter, -3);
    EXPECT_EQ(c.body_fixups.reserved, -2);
    EXPECT_EQ(c.body_fixups.break_key, 0);
    EXPECT_EQ(c.body_fixups.continue_key, 33);
    EXPECT_TRUE(c.body_fixups.records.empty());
    EXPECT_FALSE(has_fixup_to(c.body_fixups, 0));  // nothing of the old records is found

    c.gen.decl_context = kContextTopLevel;
    drop_last_fixup(c);
    EXPECT_TRUE(c.global_fixups.records.empty());
    EXPECT_THROW(drop_last_fixup(c), FatalStop);
    EXPECT_NE(text().find("Fixup error"), std::string::npos);
}

TEST_F(FixupsTest, LoopTargetsNestAndRestore) {
    fill(3);
    // Opening a loop target returns the enclosing one, and the caller must hold on to it and pass
    // it back when closing. That is how nesting works without a stack in the table. The continue
    // target is a known position, here 3, whereas the break target is a key until the loop ends.
    int outer_continue = open_continue(c, FIX_REF);
    int outer_break = open_break(c);
    EXPECT_EQ(outer_continue, 0);
    EXPECT_EQ(outer_break, 0);
    EXPECT_EQ(c.body_fixups.continue_key, 3);
    EXPECT_EQ(body(0).origin, -1);
    EXPECT_EQ(body(0).kind, FIX_REF);
    int exit_key = c.body_fixups.break_key;
    EXPECT_EQ(exit_key, -4);
    emit_jump(c, false, exit_key, JMP);  // break

    fill(1);
    int inner_continue = open_continue(c, FIX_REF);
    int inner_break = open_break(c);
    EXPECT_EQ(inner_continue, 3);
    EXPECT_EQ(inner_break, exit_key);
    EXPECT_EQ(c.body_fixups.continue_key, 7);
    close_break(c, inner_break);
    restore_continue(c, inner_continue);
    EXPECT_EQ(c.body_fixups.break_key, exit_key);
    EXPECT_EQ(c.body_fixups.continue_key, 3);

    fill(1);
    // The code stands at 8: three filler bytes, a three-byte jump and two more fillers. Closing
    // the break places its key there, which settles the pending jump, and then brings back the
    // enclosing key, 0.
    close_break(c, outer_break);
    restore_continue(c, outer_continue);
    EXPECT_EQ(body(1).destination, 8);  // the outer break lands behind the loop
    EXPECT_EQ(c.body_fixups.break_key, 0);
    EXPECT_EQ(c.body_fixups.continue_key, 0);
}

TEST_F(FixupsTest, JumpKinds) {
    EXPECT_EQ(invert_jump(JT), JF);
    EXPECT_EQ(invert_jump(JF), JT);
    EXPECT_EQ(invert_jump(JMP), JT);
    // The short kinds map to themselves, so asking again for a kind already shortened gives the
    // same answer. A plain reference is not a jump and stops the run.
    int pairs[][2] = {{JMP, JMPS}, {JMPS, JMPS}, {JT, JTS}, {JTS, JTS}, {JF, JFS}, {JFS, JFS}};
    for (auto& p : pairs) EXPECT_EQ(short_jump_kind(c, p[0]), p[1]);
    EXPECT_THROW(short_jump_kind(c, FIX_REF), FatalStop);
    EXPECT_NE(text().find("Invalid jump"), std::string::npos);
}

TEST_F(FixupsTest, AJumpFartherThan32767IsRefusedWhenEmitted) {
    // The field would be at 40001, which is 33001 bytes from the target. The target is known, so
    // this is caught at emission; a forward jump can be checked only once its key has been placed.
    set_position(c, 40000);
    EXPECT_THROW(emit_jump(c, false, 7000, JMP), FatalStop);
    EXPECT_NE(text().find("Range of loop or goto > 32k"), std::string::npos);
}

TEST_F(FixupsTest, AForwardJumpOf32767IsResolvedAndAFartherOneRefused) {
    // Measured from the displacement field at position 1.
    for (int distance : {32767, 32768}) {  // the second ends the run
        out.clear();
        set_position(c, 0);
        reset_fixup_table(c.body_fixups);
        int key = emit_jump(c, false, -1, JMP);
        // Moves the position without emitting anything, so the bytes in between are not meaningful
        // and only the jump's own three are compared below.
        set_position(c, 1 + distance);
        place_fixups(c.body_fixups, key, c.code.position);
        if (distance == 32767) {
            resolve_body_fixups(c);
            EXPECT_EQ(text(), "");
            Bytes code = bytes();
            ASSERT_GE(code.size(), 3u);
            EXPECT_EQ(Bytes(code.begin(), code.begin() + 3), (Bytes{JMP, 0xFF, 0x7F}));
        } else {
            EXPECT_THROW(resolve_body_fixups(c), FatalStop) << distance;
            EXPECT_NE(text().find("Range of loop or goto > 32k"), std::string::npos) << distance;
        }
    }
}

TEST_F(FixupsTest, UnplacedOrDisorderedRecordsAreReportedAndNothingIsPatched) {
    emit_jump(c, false, -1, JMP);
    emit_opcode(c, RET);
    resolve_body_fixups(c);
    EXPECT_NE(text().find("Undefined Fixup  Origin: 1   Destination: -4"), std::string::npos);
    EXPECT_EQ(bytes(), (Bytes{JMP, 0x02, 0x00, RET}));

    // Out of order (code discarded without its record): the later, lower origin is reported.
    out.clear();
    // The error count left by the first half has to be cleared, because resolution does nothing
    // once an error is recorded.
    c.diag.error_count = 0;
    set_position(c, 0);
    reset_fixup_table(c.body_fixups);
    fill(3);
    emit_jump(c, false, 0, JMP);  // field 4
    set_position(c, 0);
    // Although the target 5 is given, the operand still holds the provisional 2 until resolution;
    // that is how the bytes below show that nothing was patched.
    emit_jump(c, false, 5, JMP);  // field 1
    emit_opcode(c, RET);
    fill(2);
    resolve_body_fixups(c);
    EXPECT_NE(text().find("Undefined Fixup  Origin: 1   Destination: 5"), std::string::npos);
    EXPECT_EQ(bytes(), (Bytes{JMP, 0x02, 0x00, RET, INC, INC}));
}

// Both tables hold records with known destinations, so the provisional operands survive only
// because of the error count.
TEST_F(FixupsTest, NothingIsResolvedAfterAnError) {
    int key = emit_jump(c, false, -1, JMP);
    place_fixups(c.body_fixups, key, c.code.position);
    emit_opcode(c, CALL);
    add_fixup(c, c.global_fixups, 0x1234, c.code.position, FIX_REF);
    emit_word(c, 0);
    c.diag.error_count = 1;
    resolve_body_fixups(c);
    resolve_global_fixups(c);
    EXPECT_EQ(bytes(), (Bytes{JMP, 0x02, 0x00, CALL, 0x00, 0x00}));
}

TEST_F(FixupsTest, GlobalReferencesAreWrittenAbsoluteAndStayInsideTheImage) {
    c.gen.decl_context = kContextTopLevel;
    emit_opcode(c, CALL);
    int key = add_fixup(c, context_fixups(c), -1, c.code.position, FIX_REF);
    emit_word(c, 0);
    emit_opcode(c, CALL);  // 3: discarded below, never written
    add_fixup(c, context_fixups(c), 0x4444, c.code.position, FIX_REF);
    emit_word(c, 0);
    cancel_fixups(c.global_fixups, 3, 5);
    emit_opcode(c, CALLMENU);
    add_fixup(c, context_fixups(c), 0x1234, c.code.position, FIX_REF);
    emit_word(c, 0);
    add_fixup(c, c.global_fixups, -1, -1, FIX_REF);  // a marker is never written
    // The key is replaced by an absolute address, written low byte first as 0xCD 0xAB; the
    // position of the field plays no part in the value.
    place_fixups(c.global_fixups, key, 0xABCD);
    resolve_global_fixups(c);
    Bytes expected{CALL, 0xCD, 0xAB, CALL, 0x00, 0x00, CALLMENU, 0x34, 0x12};
    EXPECT_EQ(bytes(), expected);
    EXPECT_EQ(c.code.position, 9);
    EXPECT_EQ(c.diag.error_count, 0);

    // A reference whose field reaches past the image is reported and not written.
    add_fixup(c, c.global_fixups, 7, 8, FIX_REF);
    resolve_global_fixups(c);
    EXPECT_NE(text().find("Undefined Fixup  Origin: 8   Destination: 7"), std::string::npos);
    EXPECT_EQ(bytes(), expected);
    EXPECT_EQ(c.code.storage[9], 0);
}

TEST_F(FixupsTest, AGlobalObjectDeclaredAfterItsUseTakesItsReferences) {
    fill(5);
    Symbol proc;
    emit_opcode(c, CALL);
    // Until the object is declared, its address holds the key that its references wait for.
    proc.address = add_fixup(c, c.global_fixups, -1, c.code.position, FIX_REF);
    emit_word(c, 0);
    for (int context : {kContextKeyDef, kContextMenu}) {
        c.gen.decl_context = context;
        resolve_object_references(c, proc);
        EXPECT_EQ(c.global_fixups.records[0].destination, proc.address) << context;
    }
    // In the key definition and menu contexts the references keep waiting. Here they receive the
    // current position, 8: five filler bytes plus the three-byte call.
    c.gen.decl_context = kContextProcedure;
    resolve_object_references(c, proc);
    EXPECT_EQ(c.global_fixups.records[0].destination, 8);
}

// Labels and goto, driven by a source that holds the label names the statements read.
struct LabelsTest : FixupsTest {
    testing_support::TempDir dir;

    // Loads the first token as well, because compile_goto expects the label name to be the current
    // token and moves on past it.
    void source(std::string_view text) {
        open_source(c, dir.write("labels.s", text));
        next_token(c);
    }
    Symbol* label(std::string_view name) {
        return c.symbols.local.find(name);
    }
};

TEST_F(LabelsTest, GotoTwiceBeforeTheLabelSharesOneKeyAndBothArePatched) {
    source("Later later");
    compile_goto(c, JMP);
    emit_opcode(c, INC);
    compile_goto(c, JMP);
    EXPECT_EQ(c.lex.current.code, tok::EndOfFile);  // both names were consumed
    Symbol* s = label("LATER");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, kKindLabel);
    EXPECT_EQ(s->flags, SYM_REFERENCED);
    // The first goto creates the label symbol and stores the key in its address; the second finds
    // the symbol and reuses that key. Defining the label replaces the key with the position, 9 at
    // that moment because both jumps are still long.
    EXPECT_EQ(s->address, -4);
    EXPECT_EQ(body(0).destination, -4);
    EXPECT_EQ(body(1).destination, -4);

    fill(2);
    define_label(c, SourcePos{1, 3, 1}, "Later");
    EXPECT_EQ(s->address, 9);
    EXPECT_EQ(s->flags, SYM_REFERENCED | SYM_VALUED | SYM_PLACED | SYM_DEFINED);
    emit_opcode(c, RET);
    resolve_body_fixups(c);
    EXPECT_EQ(bytes(), (Bytes{JMPS, 6, INC, JMPS, 3, INC, INC, RET}));

    close_scope(c, false);
    EXPECT_EQ(text(), "");  // used and defined: nothing to say
}

TEST_F(LabelsTest, GotoAPlacedLabelJumpsBackward) {
    source("top");
    fill(1);
    define_label(c, SourcePos{1, 1, 1}, "Top");
    // A label adds a record with origin -1, which has no field to patch but makes has_fixup_to
    // report position 1 as a destination even before a goto aims at it.
    EXPECT_EQ(body(0).origin, -1);  // the label's marker
    EXPECT_EQ(body(0).destination, 1);
    EXPECT_TRUE(has_fixup_to(c.body_fixups, 1));
    fill(3);
    compile_goto(c, JMP);
    resolve_body_fixups(c);
    EXPECT_EQ(bytes(), (Bytes{INC, INC, INC, INC, JMPS, 0xFC}));  // field 5 - 4 = the first INC of the loop
}

TEST_F(LabelsTest, LabelMistakesAreReported) {
    source("Missing");
    define_label(c, SourcePos{1, 2, 1}, "Twice");
    define_label(c, SourcePos{1, 5, 1}, "TWICE");
    EXPECT_NE(text().find("(5,1)      duplicate label 'TWICE'"), std::string::npos);
    compile_goto(c, JMP);
    define_label(c, SourcePos{1, 6, 1}, "Unused");
    // Discards the duplicate-label message so that the report holds just what closing the scope
    // adds.
    out.clear();
    close_scope(c, false);
    std::string report = text();
    EXPECT_NE(report.find("'Missing' declared but not defined"), std::string::npos);
    EXPECT_NE(report.find("'Unused' declared but never used"), std::string::npos);
}

TEST_F(LabelsTest, AVariableIsNoLabel) {
    source("v");
    Symbol* v = declare_current(c, 0);
    v->kind = kKindVariable;
    EXPECT_THROW(compile_goto(c, JMP), FatalStop);
    EXPECT_NE(text().find("type mismatch error"), std::string::npos);
    // The kind of the symbol is checked before any code is emitted, so the refused goto leaves the
    // buffer empty.
    EXPECT_EQ(c.code.position, 0);
}

}  // namespace
}  // namespace kc32
