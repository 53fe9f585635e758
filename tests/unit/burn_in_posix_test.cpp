/*
 * Covers burning an interface into an executable: finding the area in a file image, choosing the
 * stored source name, adding up the interface size and placing separate files. Those steps are
 * called directly with built data. The last test instead drives run() with a pipe as the console
 * and names an executable that cannot be opened, so the fallback question is reached, then
 * compares output, exit code and the files left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "driver/run.h"
#include "output/burn_in.h"
#include "temp_dir.h"
#include "ui/config_area.h"

namespace kc32 {
namespace {

// An executable image: `before` filler bytes, the factory area, `after` filler bytes.
std::vector<std::uint8_t> image(std::size_t before, std::size_t after) {
    std::vector<std::uint8_t> file(before, 0x11);
    const AreaBytes area = factory_area();
    file.insert(file.end(), area.begin(), area.end());
    file.insert(file.end(), after, 0x22);
    return file;
}

// Stores v low byte first, so 4002 (0x0FA2) becomes A2 0F 00 00. The vector is not grown, so at +
// 4 must not exceed its size.
void put_u32_at(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(BurnIn, LocateAreaChecksWhatFollowsTheFirstSignature) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        AreaSearch result;
        std::size_t offset;
    };
    std::vector<Case> cases;
    cases.push_back({"plain", image(10, 5), AreaSearch::Found, 10});
    cases.push_back({"area at the very end", image(3, 0), AreaSearch::Found, 3});
    cases.push_back({"no signature", std::vector<std::uint8_t>(5000, 0xFF), AreaSearch::NotFound, 0});
    {
        auto f = image(10, 5);
        f.resize(10 + 3992);
        cases.push_back({"one byte short", f, AreaSearch::CutOff, 10});
        f.resize(10 + 8);
        cases.push_back({"version cut in half", f, AreaSearch::CutOff, 10});
    }
    {
        auto f = image(10, 5);
        f[10 + kAreaVersionAt] = 0x5B;
        cases.push_back({"other version", f, AreaSearch::OtherVersion, 10});
        // With 20 bytes of the area left the version is still complete, and it is judged before
        // the length: OtherVersion wins over CutOff.
        f.resize(10 + 20);
        cases.push_back({"other version, cut off", f, AreaSearch::OtherVersion, 10});
    }
    {
        // A second area later does not count: the first signature decides.
        auto f = image(10, 0);
        f[10 + kAreaVersionAt] = 0;
        const auto g = image(0, 0);
        f.insert(f.end(), g.begin(), g.end());
        cases.push_back({"first of two", f, AreaSearch::OtherVersion, 10});
    }
    // A base size is accepted from the end of the area to the end of the file, both included: 4003
    // and 4008 pass, 4002 lies inside the area and 4009 beyond the file.
    for (std::uint32_t base : {4002u, 4003u, 4008u, 4009u, 1u}) {
        auto f = image(10, 5);  // the area ends at 4003, the file at 4008
        put_u32_at(f, 10 + kAreaBaseSizeAt, base);
        const bool fits = base >= 4003 && base <= 4008;
        cases.push_back({"base size", f, fits ? AreaSearch::Found : AreaSearch::BadBaseSize, 10});
    }
    for (const Case& k : cases) {
        AreaLocation at = locate_area(k.file);
        EXPECT_EQ(at.result, k.result) << k.what;
        if (k.result != AreaSearch::NotFound) {
            EXPECT_EQ(at.offset, k.offset) << k.what;
        }
    }
}

// Unattended, the last directory is exchanged for ui and the separators stay as they were. Letter
// case counts: /home/me/Kel is replaced, /home/me/kel is kept. A name without a directory, or
// directly under the root, is unchanged.
TEST(BurnIn, UnattendedInstallationStoresTheNameInTheUiSibling) {
    struct Case {
        const char* name;
        bool unattended;
        const char* stored;
    };
    const Case cases[] = {
        {"C:\\Yav\\Macros\\mine.ui", true, "C:\\Yav\\ui\\mine.ui"},
        {"C:\\Yav\\Ui\\mine.ui", true, "C:\\Yav\\ui\\mine.ui"},
        {"/home/me/Kel/mine.ui", true, "/home/me/ui/mine.ui"},
        {"Macros/mine.ui", true, "ui/mine.ui"},
        {"/home/me/kel/mine.ui", true, "/home/me/kel/mine.ui"},
        {"mine.ui", true, "mine.ui"},
        {"/mine.ui", true, "/mine.ui"},
        {"C:\\Yav\\Macros\\mine.ui", false, "C:\\Yav\\Macros\\mine.ui"},
    };
    for (const Case& k : cases) EXPECT_EQ(interface_source_name(k.name, k.unattended), k.stored) << k.name;
}

TEST(BurnIn, InterfaceSizeIsZeroOnlyWithoutAnythingToRun) {
    const std::vector<std::uint8_t> head = {4, 0, 0, 0}, one = {1}, entry(26, 0);
    // The four-byte middle part by itself counts as nothing. Once a part beside it has content the
    // sizes are added: 4 + 1 = 5, and 26 + 1 = 27.
    EXPECT_EQ(interface_size({{}, head, {}}), 0u);
    EXPECT_EQ(interface_size({{}, head, one}), 5u);
    EXPECT_EQ(interface_size({one, head, {}}), 5u);
    EXPECT_EQ(interface_size({{}, entry, one}), 27u);
}

TEST(BurnIn, SeparateFilesGoInsideADirectoryOrBesideAFile) {
    testing_support::TempDir dir;
    dir.mkdir("out");
    EXPECT_EQ(separate_file_path("", "yavui.dat"), "yavui.dat");
    EXPECT_EQ(separate_file_path(dir.at("out"), "yavui.dat"), dir.at("out/yavui.dat"));
    EXPECT_EQ(separate_file_path(dir.at("out/"), "yavcfg.dat"), dir.at("out/yavcfg.dat"));
    EXPECT_EQ(separate_file_path(dir.at("out/t32.exe"), "yavui.dat"), dir.at("out/yavui.dat"));
}

// The separate-files question is asked on the console when prompting is on: "y" writes the
// files, anything else (or no answer) ends with 228 and writes nothing.
TEST(BurnIn, FallbackAsksBeforeWritingSeparateFiles) {
    struct Case {
        const char* answer;
        bool created;
    };
    // Capitals and a trailing CR LF do not matter, but a leading blank turns the answer into a
    // refusal. The empty string stands for no answer.
    const Case cases[] = {{"y\n", true}, {"Yes\r\n", true}, {"n\n", false}, {"", false}, {" y\n", false}};
    for (const Case& k : cases) {
        testing_support::TempDir dir;
        const std::string source = dir.write("ui.ui", "config\n  TabWidth = 4\nendconfig\nproc Main()\nend\n");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::string answer = k.answer;
        // The answer is far smaller than a pipe holds, so it can be written before anyone reads.
        // Closing the write end afterwards gives run() an end of input instead of an endless wait,
        // which the empty answer depends on.
        ASSERT_EQ(::write(fds[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
        ::close(fds[1]);
        std::string out;
        Io io;
        io.capture = &out;
        io.in_fd = fds[0];
        io.stdout_is_char_device = true;
        const int code = run({"kc32", "-q", "-b" + dir.at("missing.exe"), source}, io);
        ::close(fds[0]);

        EXPECT_NE(out.find("Unable to burn in interface - continuing...\n"
                           "Create separate automatically-loaded interface file(s) instead? [Y/N] "),
                  std::string::npos)
            << out;
        EXPECT_EQ(dir.exists("yavui.dat"), k.created) << k.answer;
        EXPECT_EQ(dir.exists("yavcfg.dat"), k.created) << k.answer;
        if (k.created) {
            EXPECT_NE(out.find("Installation successful! Separate interface file(s) created.\n"), std::string::npos);
            // The warning of the failed open leaves exit code 1.
            EXPECT_EQ(code, 1) << out;
            // Prompting was on, so the name is stored as given.
            const std::string blob = dir.read("yavui.dat");
            // Asserted before the name is read, because c_str() plus an offset must stay inside
            // the string. The name is then taken up to its first zero byte.
            ASSERT_GE(blob.size(), static_cast<std::size_t>(kAreaHeaderSize));
            EXPECT_EQ(std::string(blob.c_str() + kAreaInterfaceNameAt), source);
        } else {
            EXPECT_NE(out.find("Error   2228  (0,0)      Error burning in configuration in '" + dir.at("missing.exe") + "'"),
                      std::string::npos)
                << out;
            EXPECT_EQ(code, 2);
        }
        // The source plus two files makes 3. A refusal leaves just the source, so missing.exe was
        // not created either.
        EXPECT_EQ(dir.entries().size(), k.created ? 3u : 1u);
    }
}

}  // namespace
}  // namespace kc32
