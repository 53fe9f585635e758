// The comment scanner's searches and count: every hit position across and around the 16-byte
// steps, the first (or last) of several hits, no hit, and runs that end inside a step (the sanitizer build catches
// any read past the end of the exactly-sized buffers).
#include <gtest/gtest.h>

#include <vector>

#include "frontend/byte_scan.h"

namespace kc32 {
namespace {

TEST(ByteScan, FindsTheFirstOfTheGivenBytesAtEveryPosition) {
    for (std::size_t size = 0; size <= 50; ++size) {
        const std::vector<unsigned char> none(size, 'x');
        EXPECT_EQ(find_first_of3(none.data(), none.data() + size, '*', '\n', '\r'), none.data() + size) << size;
        for (std::size_t at = 0; at < size; ++at) {
            for (unsigned char stop : {'*', '\n', '\r'}) {
                std::vector<unsigned char> bytes(size, 'x');
                bytes[at] = stop;
                if (at + 1 < size) bytes[size - 1] = '\n';  // a later hit must not win
                EXPECT_EQ(find_first_of3(bytes.data(), bytes.data() + size, '*', '\n', '\r') - bytes.data(),
                          static_cast<std::ptrdiff_t>(at))
                    << size << " " << at;
            }
            std::vector<unsigned char> bytes(size, '*');
            bytes[at] = '\r';
            EXPECT_EQ(find_first_of2(bytes.data(), bytes.data() + size, '\n', '\r') - bytes.data(),
                      static_cast<std::ptrdiff_t>(at));
        }
    }
}

// Counting and the backward search against a byte-by-byte reference: every length around
// the 16- and 32-byte steps with matches at the edges and in the middle, and a run long
// enough that the counting lanes are summed several times on the way.
TEST(ByteScan, CountsAndFindsTheLastOfAByte) {
    const auto reference_count = [](const std::vector<unsigned char>& v) {
        std::size_t n = 0;
        for (unsigned char ch : v) n += ch == '\n';
        return n;
    };
    const auto reference_last = [](const std::vector<unsigned char>& v) -> std::ptrdiff_t {
        for (std::size_t i = v.size(); i > 0; --i)
            if (v[i - 1] == '\n') return static_cast<std::ptrdiff_t>(i - 1);
        return -1;
    };
    std::vector<std::vector<unsigned char>> runs;
    for (std::size_t size = 0; size <= 70; ++size) {
        runs.emplace_back(size, 'x');
        for (std::size_t at = 0; at < size; ++at) {
            std::vector<unsigned char> one(size, 'x');
            one[at] = '\n';
            runs.push_back(one);
            std::vector<unsigned char> many(size, '\n');
            many[at] = 'x';
            runs.push_back(many);
        }
    }
    std::vector<unsigned char> long_run(10000, '*');
    for (std::size_t i = 3; i < long_run.size(); i += 7) long_run[i] = '\n';
    runs.push_back(long_run);
    runs.emplace_back(9000, '\n');  // every lane counts to its limit
    for (const std::vector<unsigned char>& v : runs) {
        const unsigned char* begin = v.data();
        const unsigned char* end = v.data() + v.size();
        EXPECT_EQ(count_byte(begin, end, '\n'), reference_count(v)) << v.size();
        const unsigned char* last = find_last(begin, end, '\n');
        EXPECT_EQ(last == nullptr ? -1 : last - begin, reference_last(v)) << v.size();
    }
}

TEST(ByteScan, HighBytesAreNotConfusedWithTheirSignedValues) {
    const std::vector<unsigned char> bytes = {0x8A, 0x8D, 0xAA, 0xFF, 0x2A};
    EXPECT_EQ(find_first_of3(bytes.data(), bytes.data() + bytes.size(), '*', '\n', '\r') - bytes.data(), 4);
    const std::vector<unsigned char> high(40, 0x8A);
    EXPECT_EQ(count_byte(high.data(), high.data() + high.size(), '\n'), 0u);
    EXPECT_EQ(count_byte(high.data(), high.data() + high.size(), 0x8A), 40u);
    EXPECT_EQ(find_last(high.data(), high.data() + high.size(), '\n'), nullptr);
}

}  // namespace
}  // namespace kc32
