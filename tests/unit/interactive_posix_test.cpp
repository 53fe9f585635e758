#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "driver/run.h"
#include "driver/usage.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::TempDir;

const std::string kBanner =
    "Kel Compiler V4.50.rc16 - 2023 Dec 25\n"
    "Compiles Kel macros and user interfaces for the Kerbosa Editor.\n"
    "\n";
const std::string kMenu =
    "B - Burnin/Configure editor\n"
    "C - Compile stand-alone Macro\n"
    "? - Show command-line parameters\n"
    "\n";
const std::string kHead = kBanner + kMenu;

struct Dialogue {
    int exit_code = -1;
    std::string out;
};

// A run without arguments whose console input is `typed` (through a pipe, so that what is
// left unread stays unread) and whose output counts as a terminal unless `terminal` is false.
Dialogue talk(const std::string& typed, bool terminal = true) {
    Dialogue d;
    int fds[2];
    if (::pipe(fds) != 0) return d;
    if (::write(fds[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) return d;
    ::close(fds[1]);
    Io io;
    io.capture = &d.out;
    io.in_fd = fds[0];
    io.stdout_is_char_device = terminal;
    d.exit_code = run({"kc32"}, io);
    ::close(fds[0]);
    return d;
}

// Dialogues that end without compiling anything: exit code 0 whatever the way out.
TEST(Interactive, EndingTheDialogue) {
    const std::string usage(kUsageText);
    struct Case {
        const char* typed;
        std::string out;
    } cases[] = {
        {"", kHead + "Choice: "},
        {"\n", kHead + "Choice: "},
        {"\r\n", kHead + "Choice: "},
        {"?\n", kHead + "Choice: \n" + usage},
        // Any other letter shows the menu again; only the first character of a reply counts.
        {"x\nzc\n\n", kHead + "Choice: \n" + kMenu + "Choice: \n" + kMenu + "Choice: "},
        {"c\n\n", kHead + "Choice: \nName of source file to compile: "},
        {"C\n", kHead + "Choice: \nName of source file to compile: "},
        {"b\n\n", kHead + "Choice: \nFilename of interface file: "},
    };
    for (const Case& tc : cases) {
        Dialogue d = talk(tc.typed);
        EXPECT_EQ(d.exit_code, 0) << tc.typed;
        EXPECT_EQ(d.out, tc.out) << tc.typed;
    }
}

// Output that is no terminal: nobody can answer, so the syntax follows the menu and nothing is
// read, even when input is waiting.
TEST(Interactive, WithoutATerminalTheMenuIsFollowedByTheSyntax) {
    Dialogue d = talk("c\nhello\n", false);
    EXPECT_EQ(d.exit_code, 0);
    EXPECT_EQ(d.out, kHead + "\n" + std::string(kUsageText));
}

TEST(Interactive, CompileChoiceCompilesTheNamedSource) {
    TempDir dir;
    dir.write("hello.s", "proc Main()\nend\n");
    const std::string base = dir.at("hello");
    // A choice longer than its limit is cut and the rest of its line dropped: the next line is
    // the reply to the next question.
    Dialogue d = talk("c23456789012345\n" + base + "\n");
    EXPECT_EQ(d.exit_code, 0);
    EXPECT_EQ(d.out, kHead + "Choice: \nName of source file to compile: \nFile: " + base +
                         ".s\nCompiling....\nWriting output to file '" + base + ".mac'\n");
    EXPECT_TRUE(dir.exists("hello.mac"));
}

TEST(Interactive, OverlongNameIsCut) {
    TempDir dir;
    const std::string name = dir.at(std::string(300, 'n'));
    Dialogue d = talk("c\n" + name + "\n");
    EXPECT_EQ(d.exit_code, 2);
    const std::string cut = name.substr(0, 253);
    EXPECT_NE(d.out.find("Error opening file '" + cut + ".s'"), std::string::npos) << d.out;
}

// The editor's name is asked with the completed default in brackets; the source gets the
// interface extension, as with -b.
TEST(Interactive, BurnInChoiceAsksForTheInterfaceAndTheEditor) {
    TempDir dir;
    const std::string ui = dir.at("nothere");
    Dialogue d = talk("b\n" + ui + "\n\n");
    EXPECT_EQ(d.exit_code, 2);
    EXPECT_EQ(d.out, kHead + "Choice: \nFilename of interface file: Filename of The Kerbosa Editor:  [r.exe] " +
                         "Error   2305  (0,0)      Error opening file '" + ui + ".ui'\n");
}

}  // namespace
}  // namespace kc32
