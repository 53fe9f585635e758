/*
 * Drives the byte emitters directly and compares what they leave in the image with hand-written
 * bytes. The state they share is `c.code`: its storage, write position, capacity and the offset of
 * the newest instruction, which the push rewrite, `last_opcode` and `retract_last` depend on. A
 * typical case moves the position back to 0, emits, and reads the result through `bytes()`, so
 * nothing of the case before shows. Refusals surface as a `FatalStop` together with a console
 * message. The last tests replace the buffer itself, first with an allocator that fails on demand
 * and then with a second buffer installed over the first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "codegen/code_buffer.h"
#include "codegen/emit.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/run.h"
#include "symbols/symbols.h"

#include "body_fixture.h"

namespace kc32 {
namespace {

using testing_support::Bytes;

using CodeBufferTest = testing_support::BodyFixture;

// Starting `previous` one below the range lets the first entry equal `kFirstCoreOpcode`, while the
// strict comparison rules out two entries with one value. The lookup is compared by address, so it
// must return the table's own entry; that is also why the loop takes `i` by reference.
TEST(InstructionTable, ValuesAscendInTheCoreRangeWithUniqueNames) {
    std::set<std::string_view> names;
    int previous = kFirstCoreOpcode - 1;
    for (const Instruction& i : kInstructions) {
        EXPECT_GT(i.value, previous) << i.name;
        EXPECT_LT(i.value, kFirstBuiltinPrefix) << i.name;
        EXPECT_TRUE(names.insert(i.name).second) << i.name;
        EXPECT_EQ(find_instruction(i.value), &i);
        previous = i.value;
    }
    // Values in the gaps of the table must give null, not a neighbouring entry. 0xF8 is also the
    // first byte `emit_builtin` writes for 0x112, so a prefix is not found as an instruction
    // either.
    for (int unused : {0x94, 0x9A, 0xB1, 0xB7, 0xB8, 0xBB, 0xC3, 0xE8, 0xF5, 0x8F, 0xF8})
        EXPECT_EQ(find_instruction(unused), nullptr) << unused;
    // The jump kinds of the fixup records are the opcodes themselves.
    EXPECT_EQ(JMP, 206);
    EXPECT_EQ(JF, 208);
    EXPECT_EQ(JFS, 211);
    EXPECT_EQ(FIX_REF, 148);
}

// 0 and 1 have opcodes of their own; other values take the narrowest signed operand, low byte
// first. The cases sit on both sides of each limit: 127 fits a signed byte, but 128 would read
// back as -128 there and so becomes 0xA7 0x80 0x00.
TEST_F(CodeBufferTest, LiteralTakesTheShortestLoad) {
    struct Case {
        std::int32_t value;
        Bytes expected;
    } cases[] = {
        {0, {0xA4}},
        {1, {0xA5}},
        {2, {0xA6, 0x02}},
        {127, {0xA6, 0x7F}},
        {-1, {0xA6, 0xFF}},
        {-128, {0xA6, 0x80}},
        {128, {0xA7, 0x80, 0x00}},
        {-129, {0xA7, 0x7F, 0xFF}},
        {32767, {0xA7, 0xFF, 0x7F}},
        {-32768, {0xA7, 0x00, 0x80}},
        {32768, {0xA8, 0x00, 0x80, 0x00, 0x00}},
        {-32769, {0xA8, 0xFF, 0x7F, 0xFF, 0xFF}},
        {INT32_MIN, {0xA8, 0x00, 0x00, 0x00, 0x80}},
    };
    for (const auto& tc : cases) {
        set_position(c, 0);
        emit_literal(c, tc.value);
        EXPECT_EQ(bytes(), tc.expected) << tc.value;
        // The mark is the offset of the opcode, not the end of the instruction, so it is 0 for the
        // five-byte form as well.
        EXPECT_EQ(c.code.last_instruction, 0);
    }
}

// A push behind a literal 0 or 1 replaces the literal with one opcode, 0x90 or 0x91; 2 has no such
// form and keeps load and push. The rewrite needs two things: the literal must still be marked as
// the newest instruction, and no live fixup may have its destination at the current position.
// Otherwise a jump meant to arrive between load and push would find that place gone.
TEST_F(CodeBufferTest, PushRewritesALiteralZeroOrOneUnlessAJumpLandsThere) {
    emit_literal(c, 0);
    emit_push(c);
    EXPECT_EQ(bytes(), (Bytes{0x90}));

    set_position(c, 0);
    emit_literal(c, 1);
    emit_push(c);
    EXPECT_EQ(bytes(), (Bytes{0x91}));

    set_position(c, 0);
    emit_literal(c, 2);
    emit_push(c);
    EXPECT_EQ(bytes(), (Bytes{0xA6, 0x02, 0x9D}));

    // A jump target placed right behind the literal keeps it.
    set_position(c, 0);
    emit_literal(c, 1);
    // The record's destination is offset 1, just behind the one-byte literal; the origin of -1
    // names no referring place, yet the destination alone is enough to keep the push separate.
    add_fixup(c, c.body_fixups, c.code.position, -1, FIX_REF);
    emit_push(c);
    EXPECT_EQ(bytes(), (Bytes{0xA5, 0x9D}));

    // A cancelled record is no target.
    reset_fixup_table(c.body_fixups);
    set_position(c, 0);
    emit_literal(c, 0);
    add_fixup(c, c.body_fixups, c.code.position, 0, FIX_REF);
    // The record added above also has destination 1, so without cancelling it the push would stay
    // separate as in the previous case. The table was reset first because that case's record would
    // block the rewrite too.
    cancel_fixups(c.body_fixups, -1, 1);
    emit_push(c);
    EXPECT_EQ(bytes(), (Bytes{0x90}));

    // After the mark is cleared the literal is no longer known to be the last instruction.
    set_position(c, 0);
    emit_literal(c, 0);
    clear_last_instruction(c);
    emit_push(c);
    EXPECT_EQ(bytes(), (Bytes{0xA4, 0x9D}));
}

// The byte form has a different range for each storage: globals take an unsigned byte, 0 to 255,
// and locals a signed one, -128 to 127. Address 128 is therefore short as a global but needs the
// word form as a local.
TEST_F(CodeBufferTest, VariableAccessUsesTheShortFormWhereTheAddressFitsAByte) {
    struct Case {
        int address;
        bool global;
        Bytes load, store;
    } cases[] = {
        {0, true, {0xAD, 0x00}, {0xB6, 0x00}},
        {255, true, {0xAD, 0xFF}, {0xB6, 0xFF}},
        {256, true, {0xAC, 0x00, 0x01}, {0xB5, 0x00, 0x01}},
        {65535, true, {0xAC, 0xFF, 0xFF}, {0xB5, 0xFF, 0xFF}},
        {127, false, {0xAB, 0x7F}, {0xB4, 0x7F}},
        {128, false, {0xA9, 0x80, 0x00}, {0xB3, 0x80, 0x00}},
        {-128, false, {0xAB, 0x80}, {0xB4, 0x80}},
        {-129, false, {0xA9, 0x7F, 0xFF}, {0xB3, 0x7F, 0xFF}},
    };
    for (const auto& tc : cases) {
        set_position(c, 0);
        emit_load(c, tc.address, tc.global);
        EXPECT_EQ(bytes(), tc.load) << tc.address << " global " << tc.global;
        set_position(c, 0);
        emit_store(c, tc.address, tc.global);
        EXPECT_EQ(bytes(), tc.store) << tc.address << " global " << tc.global;
    }
    // 65536 is one more than a two-byte operand can hold, so it is refused instead of wrapping to
    // address 0.
    EXPECT_THROW(emit_load(c, 65536, true), FatalStop);
    EXPECT_NE(text().find("Macro too long"), std::string::npos);
}

// The reference bits in the type decide whether a value access goes through the slot. Loading
// `ref_param` fetches the slot and then adds LDIND; storing emits STIND alone, so earlier code has
// to supply the target address. `emit_address` and `emit_load_at` work on the slot itself and
// never follow the reference: offset -4 from address 16 simply loads slot 12.
TEST_F(CodeBufferTest, VariableSymbolsUseTheirAddressStorageAndReferenceBits) {
    Symbol global_int;
    global_int.global = 1;
    global_int.address = 0x0300;
    global_int.type = kTypeInteger;
    Symbol ref_param;  // a var string parameter: its slot holds a reference
    ref_param.address = 16;
    ref_param.type = 0xC28;
    struct Case {
        const char* what;
        void (*emit)(Compilation&, const Symbol&);
        const Symbol* symbol;
        Bytes expected;
    } cases[] = {
        {"load global", [](Compilation& k, const Symbol& s) { emit_load_value(k, s); }, &global_int,
         {LDGLOBAL, 0x00, 0x03}},
        {"store global", [](Compilation& k, const Symbol& s) { emit_store_value(k, s); }, &global_int,
         {STGLOBAL, 0x00, 0x03}},
        {"address global", [](Compilation& k, const Symbol& s) { emit_address(k, s); }, &global_int,
         {ADDRGLOBAL, 0x00, 0x03}},
        {"load through reference", [](Compilation& k, const Symbol& s) { emit_load_value(k, s); }, &ref_param,
         {LDLOCALB, 16, LDIND}},
        {"store through reference", [](Compilation& k, const Symbol& s) { emit_store_value(k, s); }, &ref_param,
         {STIND}},
        {"address local", [](Compilation& k, const Symbol& s) { emit_address(k, s); }, &ref_param,
         {ADDRLOCAL, 16, 0x00}},
        {"maximum-length slot", [](Compilation& k, const Symbol& s) { emit_load_at(k, s, -4); }, &ref_param,
         {LDLOCALB, 12}},
    };
    for (const auto& tc : cases) {
        set_position(c, 0);
        tc.emit(c, *tc.symbol);
        EXPECT_EQ(bytes(), tc.expected) << tc.what;
    }
}

// Numbers that fit a byte are their own call. Larger ones write a prefix chosen by the high part
// and then the low byte, so 0x30C becomes 0xFA 0x0C. The number -1 emits nothing at all.
TEST_F(CodeBufferTest, BuiltinCallsTakeOneByteOrAPrefixAndTheLowByte) {
    struct Case {
        int number;
        Bytes expected;
    } cases[] = {
        {0x00, {0x00}}, {0x6A, {0x6A}}, {0x112, {0xF8, 0x12}}, {0x30C, {0xFA, 0x0C}}, {-1, {}},
    };
    for (const auto& tc : cases) {
        set_position(c, 0);
        emit_builtin(c, tc.number);
        EXPECT_EQ(bytes(), tc.expected) << tc.number;
    }
    set_position(c, 0);
    emit_builtin(c, 0x30C);
    EXPECT_EQ(last_opcode(c), 0xFA);  // the prefix is the instruction
}

// The length word and characters are the same everywhere; the declaration context only decides
// whether the 0xBA load opcode goes in front. In the contexts of the second loop the text is plain
// data, where an opcode would shift the bytes behind it.
TEST_F(CodeBufferTest, StringLiteralCarriesItsLoadOnlyInsideBodies) {
    for (int context : {kContextProcedure, kContextKeyDef, kContextMenu, kContextCmdMap}) {
        c.gen.decl_context = context;
        set_position(c, 0);
        emit_string_literal(c, 2, "hi");
        EXPECT_EQ(bytes(), (Bytes{0xBA, 0x02, 0x00, 'h', 'i'})) << context;
    }
    for (int context : {kContextTopLevel, kContextData, kContextConfig}) {
        c.gen.decl_context = context;
        set_position(c, 0);
        emit_string_literal(c, 2, "hi");
        EXPECT_EQ(bytes(), (Bytes{0x02, 0x00, 'h', 'i'})) << context;
    }
    c.gen.decl_context = kContextProcedure;
    set_position(c, 0);
    // With length 0 the text pointer may be null; the load and a zero length word are still
    // written.
    emit_string_literal(c, 0, nullptr);
    EXPECT_EQ(bytes(), (Bytes{0xBA, 0x00, 0x00}));
}

// The character form is chosen by type bits, not by equality: 0x424 differs from 0x24 only by an
// extra high bit and still selects 0xBF. For constants the type also picks the source: a string
// takes its length and bytes from the text, while integers and characters use the number, so 300
// gives 0xA7 0x2C 0x01 and "ignored" leaves no trace.
TEST_F(CodeBufferTest, StringStoresPickTheCharacterFormForACharacterCode) {
    constexpr int kString = 0x28, kChar = 0x24, kCharRef = 0x424;
    struct Case {
        const char* what;
        void (*emit)(Compilation&);
        Bytes expected;
    } cases[] = {
        {"store string", [](Compilation& k) { emit_string_store(k, 80, kString); }, {0xBC, 80}},
        {"store char", [](Compilation& k) { emit_string_store(k, 80, kChar); }, {0xBF, 80}},
        {"store char by type bits", [](Compilation& k) { emit_string_store(k, 80, kCharRef); }, {0xBF, 80}},
        {"substring store", [](Compilation& k) { emit_substring_store(k, 40); }, {0xC4, 40}},
        {"append string", [](Compilation& k) { emit_string_append(k, kString); }, {0xBE, 0xFF}},
        {"append char", [](Compilation& k) { emit_string_append(k, kChar); }, {0xC1, 0xFF}},
        {"ref store string", [](Compilation& k) { emit_ref_string_store(k, kString); }, {0xBD}},
        {"ref store char", [](Compilation& k) { emit_ref_string_store(k, kChar); }, {0xC0}},
        {"ref substring store", [](Compilation& k) { emit_ref_substring_store(k); }, {0xC5}},
        {"substring", [](Compilation& k) { emit_substring(k, 255); }, {0xC2, 0xFF}},
        {"string constant", [](Compilation& k) { emit_constant_value(k, kString, 0, "abc"); },
         {0xBA, 0x03, 0x00, 'a', 'b', 'c'}},
        {"integer constant", [](Compilation& k) { emit_constant_value(k, 0x12, 300, "ignored"); }, {0xA7, 0x2C, 0x01}},
        {"character constant", [](Compilation& k) { emit_constant_value(k, kChar, 'x', "x"); }, {0xA6, 'x'}},
    };
    for (const auto& tc : cases) {
        set_position(c, 0);
        tc.emit(c);
        EXPECT_EQ(bytes(), tc.expected) << tc.what;
    }
}

// `retract_last` cuts the image back to the marked opcode and then clears the mark; it does not
// step back to an older instruction. A second call therefore changes nothing, and the raw byte
// 0x55 survives both.
TEST_F(CodeBufferTest, LastInstructionMarkRetractAndSetPosition) {
    EXPECT_EQ(last_opcode(c), -1);
    emit_byte(c, 0x55);  // raw data is no instruction
    EXPECT_EQ(last_opcode(c), -1);
    emit_literal(c, 300);
    EXPECT_EQ(last_opcode(c), LDLITINT);
    retract_last(c);
    EXPECT_EQ(bytes(), (Bytes{0x55}));
    EXPECT_EQ(last_opcode(c), -1);
    retract_last(c);  // nothing left to retract
    EXPECT_EQ(bytes(), (Bytes{0x55}));

    emit_opcode(c, RET);
    // Moving the position clears the mark even though an instruction was just emitted. A mark kept
    // here would point at the RET at offset 1, which is no longer part of the image.
    set_position(c, 1);
    EXPECT_EQ(last_opcode(c), -1);
    EXPECT_EQ(c.code.position, 1);
}

TEST_F(CodeBufferTest, WritesAreTestedAgainstTheCapacityFirst) {
    ASSERT_EQ(c.code.capacity, 65504);
    // Setting the position writes nothing, so the end of the image can be reached without filling
    // it.
    set_position(c, 65503);
    emit_byte(c, 1);  // the last byte fits
    EXPECT_EQ(c.code.position, 65504);

    set_position(c, 65502);
    emit_word(c, 1);
    EXPECT_EQ(c.code.position, 65504);
    set_position(c, 65500);
    emit_long(c, 1);
    EXPECT_EQ(c.code.position, 65504);
    set_position(c, 65502);
    emit_load(c, 5, false);  // an opcode and its byte operand, tested as one write
    EXPECT_EQ(c.code.position, 65504);
    // The two-byte load starts at 65502 and ends exactly at the capacity of 65504, which is still
    // allowed.
    EXPECT_EQ(c.code.last_instruction, 65502);

    // Each write here needs at least one byte more than is left: four bytes at 65501, for example,
    // would end at 65505.
    struct Case {
        int position;
        void (*emit)(Compilation&);
    } cases[] = {
        {65504, [](Compilation& k) { emit_byte(k, 1); }},
        {65503, [](Compilation& k) { emit_word(k, 1); }},
        {65501, [](Compilation& k) { emit_long(k, 1); }},
        {65500, [](Compilation& k) { emit_bytes(k, 5, "abcde"); }},
        {65503, [](Compilation& k) { emit_string_literal(k, 1, "a"); }},
        {65503, [](Compilation& k) { emit_load(k, 5, false); }},
        {65503, [](Compilation& k) { emit_literal(k, 2); }},
        {65504, [](Compilation& k) { emit_store(k, -8, false); }},
    };
    for (const auto& tc : cases) {
        // Clearing the captured output makes sure the 2332 found below comes from this case and
        // not from an earlier one.
        out.clear();
        set_position(c, tc.position);
        EXPECT_THROW(tc.emit(c), FatalStop) << tc.position;
        EXPECT_NE(text().find("2332"), std::string::npos);
        // The same compilation goes on after the stop, so the closing state is put back before the
        // next case provokes another.
        c.diag.closing = false;
    }

    // An opcode whose operand does not fit is written as the opcode alone would be, and
    // marked as the last instruction, before the operand is refused.
    set_position(c, 65503);
    EXPECT_THROW(emit_load(c, 5, false), FatalStop);
    EXPECT_EQ(c.code.position, 65504);
    EXPECT_EQ(c.code.last_instruction, 65503);
    EXPECT_EQ(c.code.storage[65503], LDLOCALB);
    c.diag.closing = false;
}

// Only the upper limit is tested. -200 passes and is stored as its low 16 bits, 0xFF38, giving
// 0x38 0xFF. The refusal at 65536 comes before anything is written, so the position stays at 4.
TEST_F(CodeBufferTest, CheckedWordRejectsValuesAbove65535ButPassesNegativeOffsets) {
    emit_word_checked(c, 65535);
    emit_word_checked(c, -200);
    EXPECT_EQ(bytes(), (Bytes{0xFF, 0xFF, 0x38, 0xFF}));
    EXPECT_THROW(emit_word_checked(c, 65536), FatalStop);
    EXPECT_EQ(c.code.position, 4);
    EXPECT_NE(text().find("Macro too long"), std::string::npos);
}

// FRAME and its word fill offsets 0 to 2, so removing three bytes from 0 slides the literal and
// RET to the start. RET is still the last instruction, but the mark is cleared because the offset
// it held no longer fits.
TEST_F(CodeBufferTest, RemovingCodeMovesTheLaterBytesDown) {
    emit_opcode(c, FRAME);
    emit_word(c, 0);
    emit_literal(c, 2);
    emit_opcode(c, RET);
    remove_code(c, 0, 3);
    EXPECT_EQ(bytes(), (Bytes{LDLITBYTE, 2, RET}));
    EXPECT_EQ(last_opcode(c), -1);
    // Three bytes remain, and removing two from offset 2 would reach offset 4; the image must be
    // unchanged after the refusal.
    EXPECT_THROW(remove_code(c, 2, 2), FatalStop);  // beyond the image
    EXPECT_EQ(bytes(), (Bytes{LDLITBYTE, 2, RET}));
}

// Allocations succeed only up to this size; every request is remembered.
int g_largest_available = 0;
// Being global, the list outlives a test, so each test that uses it clears it first.
std::vector<std::size_t> g_requests;

// Stands in for the real allocator. The size is noted before the limit is tested, so refused
// requests appear in the list too.
ByteStorage limited_allocate(std::size_t size) {
    g_requests.push_back(size);
    if (size > static_cast<std::size_t>(g_largest_available)) return nullptr;
    return allocate_zeroed(size);
}

// 65504 and 32752 exceed the 20000 available, and 16376 is the first half that fits. The capacity
// must be the size actually granted, since the write checks rely on it.
TEST_F(CodeBufferTest, AllocationHalvesTheRequestUntilItSucceeds) {
    g_requests.clear();
    g_largest_available = 20000;
    allocate_code_buffer(c, kCodeBufferRequest, limited_allocate);
    EXPECT_EQ(c.code.capacity, 16376);
    EXPECT_EQ(g_requests, (std::vector<std::size_t>{65504, 32752, 16376}));
    EXPECT_EQ(c.code.position, 0);
    EXPECT_EQ(c.code.last_instruction, -1);
}

// With every size refused, halving with the remainder dropped runs from 65504 through 4094, 2047,
// 1023 and so on down to 63 and 31 before the run ends.
TEST_F(CodeBufferTest, AllocationGivesUpWhenTheRequestIsHalvedTo16OrLess) {
    g_requests.clear();
    g_largest_available = 0;
    EXPECT_THROW(allocate_code_buffer(c, kCodeBufferRequest, limited_allocate), FatalStop);
    ASSERT_FALSE(g_requests.empty());
    EXPECT_EQ(g_requests.back(), 31u);  // 31 is tried; its half, 15, is not
    EXPECT_NE(text().find("Out of Memory"), std::string::npos);
}

// Installing a buffer hands the old one to the caller, with its bytes, position and mark;
// restoring gives it back and returns the temporary one. Each buffer is judged by its own capacity
// while installed.
TEST_F(CodeBufferTest, ASecondBufferIsInstalledAndTheFirstRestoredIntact) {
    emit_literal(c, 5);
    CodeBuffer saved = install_code_buffer(c, 64);
    EXPECT_EQ(c.code.position, 0);
    EXPECT_EQ(c.code.last_instruction, -1);
    EXPECT_EQ(c.code.capacity, 64);
    emit_literal(c, 300);
    set_position(c, 63);
    EXPECT_THROW(emit_word(c, 1), FatalStop);  // the small buffer's own limit
    // The limit test left the position at 63. Setting it back to 3, the length of the literal 300,
    // makes the image taken below hold just that instruction.
    set_position(c, 3);

    // `saved` is moved from here and must not be used afterwards; the small buffer now belongs to
    // `tables`.
    CodeBuffer tables = restore_code_buffer(c, std::move(saved));
    EXPECT_EQ(bytes(), (Bytes{0xA6, 0x05}));
    // The mark came back with the bytes, so the literal 5 is again known as the newest
    // instruction.
    EXPECT_EQ(last_opcode(c), LDLITBYTE);
    auto image = code_image(tables);
    EXPECT_EQ(Bytes(image.begin(), image.end()), (Bytes{0xA7, 0x2C, 0x01}));
}

}  // namespace
}  // namespace kc32
