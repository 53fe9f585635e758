// The comment scanner's search: every hit position across and around the 16-byte steps, the
// first of several hits, no hit, and runs that end inside a step (the sanitizer build catches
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

TEST(ByteScan, HighBytesAreNotConfusedWithTheirSignedValues) {
    const std::vector<unsigned char> bytes = {0x8A, 0x8D, 0xAA, 0xFF, 0x2A};
    EXPECT_EQ(find_first_of3(bytes.data(), bytes.data() + bytes.size(), '*', '\n', '\r') - bytes.data(), 4);
}

}  // namespace
}  // namespace kc32
