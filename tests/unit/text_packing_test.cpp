// The packing of text lines: exact bytes for small lists worked out by hand, and every list
// read back unchanged by the unpacker kcdump uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/text_packing.h"

namespace kc32 {
namespace {

std::string line_list(const std::vector<std::string>& lines) {
    std::string list;
    for (const std::string& l : lines) append_text_line(list, l);
    return list;
}

struct PackCase {
    std::vector<std::string> lines;
    std::vector<std::uint8_t> packed;
};

TEST(TextPacking, SmallListsPackToTheirBytes) {
    auto head = [](std::vector<std::uint8_t> front, std::size_t zeros, std::vector<std::uint8_t> stream) {
        front.insert(front.end(), zeros, 0);
        front.insert(front.end(), stream.begin(), stream.end());
        return front;
    };
    const PackCase cases[] = {
        // b occurs twice, a once: table b, a, twelve zeros. Codes 0,2 | 1 | 0 and 0,1 | 0, then
        // the closing 0, two to a byte, low half first.
        {{"ab", "b"}, head({2, 0, 'b', 'a'}, 12, {0x20, 0x01, 0x10, 0x00})},
        // 20 equal frequent bytes: length 1,4; a run of 17 (15, 15, code 0); the 3 left are a
        // run again (15, 1, code 0).
        {{std::string(20, 'x')}, head({1, 0, 'x'}, 13, {0x41, 0xFF, 0xF0, 0x01})},
        // Two equal frequent bytes are two codes, not a run: 0,2 | 0 | 0.
        {{"xx"}, head({1, 0, 'x'}, 13, {0x20, 0x00})},
        // An empty line is its length alone: 0,0, then the last line 0,1 | 0 and the closing 0.
        {{"", "q"}, head({2, 0, 'q'}, 13, {0x00, 0x10, 0x00})},
    };
    for (const PackCase& t : cases) {
        const PackedText p = pack_text_lines(line_list(t.lines));
        EXPECT_EQ(p.bytes, t.packed) << t.lines.front();
        EXPECT_EQ(p.count, static_cast<int>(t.lines.size()));
    }
}

TEST(TextPacking, AnEmptyListPacksToNothing) {
    const PackedText p = pack_text_lines("");
    EXPECT_TRUE(p.bytes.empty());
    EXPECT_EQ(p.longest, 0);
}

TEST(TextPacking, LongLinesAreCutToTheirLengthField) {
    std::string list;
    EXPECT_TRUE(append_text_line(list, std::string(255, 'a')));
    EXPECT_FALSE(append_text_line(list, std::string(256, 'b')));
    EXPECT_EQ(list.size(), 2u * (2 + 255));
    EXPECT_EQ(pack_text_lines(list).longest, 255);
}

// Lists that exercise runs at and around every boundary, infrequent bytes (more than 14
// distinct values), byte 0 and 255, empty lines and the longest line.
std::vector<std::vector<std::string>> round_trip_lists() {
    std::vector<std::vector<std::string>> lists;
    // a to n fill the table of frequent bytes (90 times each, and e more); the bytes of the
    // runs from 0x81 on occur at most 40 times each, so they are not in it.
    std::vector<std::string> runs;
    std::string letters;
    for (int i = 0; i < 18; ++i) letters += "abcdefghijklmn";
    for (int i = 0; i < 5; ++i) runs.push_back(letters);
    for (int n = 1; n <= 40; ++n) {
        const auto length = static_cast<std::size_t>(n);
        runs.push_back(std::string(length, 'e'));
        runs.push_back("<" + std::string(length, static_cast<char>(0x80 + n)) + ">");
    }
    lists.push_back(runs);
    std::string every;
    for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
    lists.push_back({every.substr(0, 255), "", every.substr(1), std::string(1, '\0'), ""});
    lists.push_back({std::string(255, ' '), "a  b   c    d", std::string(3, '\0') + "\xFF\xFF"});
    return lists;
}

TEST(TextPacking, UnpackingGivesTheLinesBack) {
    for (const auto& lines : round_trip_lists()) {
        std::vector<std::string> expected;
        for (const std::string& l : lines) expected.push_back(l.substr(0, kMaxPackedLine));
        const PackedText p = pack_text_lines(line_list(lines));
        std::vector<std::string> back;
        std::size_t used = 0;
        std::string problem;
        ASSERT_TRUE(unpack_text_lines(p.bytes, back, used, problem)) << problem;
        EXPECT_EQ(back, expected);
        EXPECT_EQ(used, p.bytes.size());
    }
}

TEST(TextPacking, UnpackingACutFormFails) {
    const PackedText p = pack_text_lines(line_list({"hello", "world", std::string(30, '-')}));
    for (std::size_t n = 1; n < p.bytes.size(); ++n) {
        std::vector<std::string> back;
        std::size_t used = 0;
        std::string problem;
        std::span<const std::uint8_t> cut(p.bytes.data(), n);
        EXPECT_FALSE(unpack_text_lines(cut, back, used, problem)) << n;
        EXPECT_FALSE(problem.empty());
    }
}

}  // namespace
}  // namespace kc32
