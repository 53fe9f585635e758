// The text packing of help sections, data sections and the further dollar lines: a list of
// lines becomes a line count, a table of the 14 most frequent bytes and a stream of 4-bit
// codes, with runs of equal bytes counted.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kc32 {

// The longest line the packed form can describe: its length is two 4-bit codes.
inline constexpr std::size_t kMaxPackedLine = 255;

// Appends one line to a line list (16-bit length, then the bytes). A longer line than the
// packed form holds is cut to kMaxPackedLine bytes; returns false when it was cut.
bool append_text_line(std::string& list, std::string_view line);

struct PackedText {
    std::vector<std::uint8_t> bytes;  // empty for an empty list
    int longest = 0;                  // length of the longest line
    int count = 0;                    // number of lines
};

// Packs a line list as append_text_line builds it.
PackedText pack_text_lines(std::string_view list);

// Reads packed lines back from the front of `packed`. On success `lines` holds the texts and
// `used` the bytes the packed form took; on failure `problem` says what does not fit.
bool unpack_text_lines(std::span<const std::uint8_t> packed, std::vector<std::string>& lines, std::size_t& used,
                       std::string& problem);

}  // namespace kc32
