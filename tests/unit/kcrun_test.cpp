// kcrun: the loader on hand-made interface files and executables, and instructions whose
// run-time meaning the compiler's output rarely shows on its own.
#include <gtest/gtest.h>

#include <cstring>

#include "codegen/instructions.h"
#include "machine.h"
#include "output/editor_contract.h"
#include "program.h"
#include "ui/config_area.h"
#include "verify.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A configuration area with the sections of `publics` and `code`; Main at 0.
Bytes area(const Bytes& publics, const Bytes& code, std::size_t size) {
    Bytes a(size, 0);
    std::copy(kc32::editor::kAreaSignature.begin(), kc32::editor::kAreaSignature.end(), a.begin());
    put16(a, kc32::kAreaVersionAt, kc32::editor::kAreaVersion);
    a[kc32::kAreaKindAt] = kc32::kAreaKindFile;
    for (int i = 1; i < 4; ++i) put32(a, kc32::kAreaSpecialsAt + 4 * i, 0xFFFFFFFF);
    put16(a, kc32::kAreaSectionsAt + 6, static_cast<unsigned>(publics.size()));
    put16(a, kc32::kAreaSectionsAt + 12, static_cast<unsigned>(code.size()));
    put32(a, kc32::kAreaSectionsAt + 14, static_cast<std::uint32_t>(publics.size()));
    return a;
}

// The publics list with the one entry "++main++" at 0.
Bytes main_publics() {
    Bytes p(4 + 22, 0);
    put16(p, 0, 26);
    put16(p, 2, 1);
    put16(p, 4, 20);
    p[8] = 1;
    p[17] = 8;
    std::memcpy(&p[18], "++main++", 8);
    return p;
}

Bytes join(std::initializer_list<const Bytes*> parts) {
    Bytes out;
    for (const Bytes* p : parts) out.insert(out.end(), p->begin(), p->end());
    return out;
}

TEST(KcrunLoader, InterfaceFileSettingsFileAndExecutable) {
    const Bytes code = {kc32::RET};
    const Bytes publics = main_publics();
    const Bytes header = area(publics, code, kc32::kAreaHeaderSize);
    const Bytes blob = join({&header, &publics, &code});

    kcrun::Program ui = kcrun::load_program(blob);
    EXPECT_EQ(ui.kind, kcrun::FileKind::InterfaceData);
    EXPECT_TRUE(ui.problems.empty());
    EXPECT_EQ(ui.image, code);
    ASSERT_EQ(ui.publics.size(), 1u);
    EXPECT_EQ(ui.publics[0].name, "++main++");
    EXPECT_EQ(ui.specials[0], 0);

    const Bytes settings = area({}, {}, kc32::editor::kAreaSize);
    EXPECT_EQ(kcrun::load_program(settings, true).kind, kcrun::FileKind::SettingsData);
    EXPECT_EQ(kcrun::load_program(settings, false).kind, kcrun::FileKind::InterfaceMacro);

    // An executable: some bytes, its own area (base size and interface length filled in by a
    // burn-in), then the interface blob at the base size.
    Bytes exe(100, 0x90);
    Bytes exe_area = area({}, {}, kc32::editor::kAreaSize);
    const std::size_t base = exe.size() + exe_area.size();
    put32(exe_area, kc32::kAreaBaseSizeAt, static_cast<std::uint32_t>(base));
    put32(exe_area, kc32::kAreaInterfaceLengthAt, static_cast<std::uint32_t>(blob.size()));
    const Bytes whole = join({&exe, &exe_area, &blob});
    kcrun::Program burned = kcrun::load_program(whole);
    EXPECT_EQ(burned.kind, kcrun::FileKind::Executable);
    EXPECT_TRUE(burned.problems.empty());
    EXPECT_EQ(burned.image, code);
    EXPECT_EQ(burned.image_offset, whole.size() - 1);

    // The interface length disagreeing with the file is reported at the length field.
    Bytes cut(whole.begin(), whole.end() - 1);
    kcrun::Program bad = kcrun::load_program(cut);
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_EQ(bad.problems[0].offset, exe.size() + kc32::kAreaInterfaceLengthAt);
}

TEST(KcrunLoader, KeyTableFaultsAreReportedAtTheirOffsets) {
    // One default table of 4 + 3 + 6 bytes: a list without a name holding one key whose
    // action is a prefix link pointing past the table.
    const Bytes code = {kc32::RET};
    const Bytes publics = main_publics();
    Bytes tables = {1, 0, 13, 0, 0, 0, 0, 1, 0, 0x3B, 0x00, 0x40, 0, 0, 0x80};
    Bytes header = area(publics, code, kc32::kAreaHeaderSize);
    put16(header, kc32::kAreaSectionsAt, static_cast<unsigned>(tables.size()));
    put32(header, kc32::kAreaSectionsAt + 8, static_cast<std::uint32_t>(tables.size()));
    put32(header, kc32::kAreaSectionsAt + 14, static_cast<std::uint32_t>(tables.size() + publics.size()));
    kcrun::Program p = kcrun::load_program(join({&header, &tables, &publics, &code}));
    ASSERT_TRUE(p.problems.empty());
    kcrun::verify_program(p);
    ASSERT_EQ(p.problems.size(), 1u);
    EXPECT_EQ(p.problems[0].offset, kc32::kAreaHeaderSize + 11u);
    EXPECT_EQ(p.problems[0].text, "prefix link 64 leaves its table");
}

// Runs `image` from 0 and returns the accumulator; `outcome` receives how the run ended.
std::int32_t run(const Bytes& image, kcrun::Outcome& outcome, std::string* error = nullptr) {
    kcrun::Machine m;
    kcrun::load_machine(m, image);
    outcome = kcrun::run_procedure(m, 0, {});
    if (error) *error = m.error;
    return m.acc;
}

TEST(KcrunMachine, StackInstructionsAndBounds) {
    using namespace kc32;
    kcrun::Outcome o;
    // 7, PUSH, DUP: the stack holds 7 7; with acc 3, SWAP makes acc 7 and the top 3, and SUB
    // computes popped - acc = 3 - 7.
    const Bytes a = {LDLITBYTE, 7, PUSH, DUP, LDLITBYTE, 3, SWAP, SUB, RET};
    EXPECT_EQ(run(a, o), -4);
    EXPECT_EQ(o, kcrun::Outcome::Returned);

    // INDEX: element 2 of an array at image address 16 with bound 3; element 3 is outside.
    Bytes b(24, 0);
    const Bytes code = {ADDRGLOBAL, 16, 0, PUSH, LDLITBYTE, 2, INDEX, 3, 0, RET};
    std::copy(code.begin(), code.end(), b.begin());
    EXPECT_EQ(run(b, o), 24);
    b[5] = 3;
    std::string error;
    run(b, o, &error);
    EXPECT_EQ(o, kcrun::Outcome::Failed);
    EXPECT_EQ(error, "array index 3 outside 0 to 2");

    // A POP with nothing pushed, and a load from outside memory.
    run({POP, RET}, o, &error);
    EXPECT_EQ(error, "operand stack underflow");
    run({LDLITLONG, 0, 0, 0, 0x40, LDIND, RET}, o, &error);
    EXPECT_EQ(error, "address 1073741824 (4 bytes) outside memory");
}

}  // namespace
