#include "ui/text_packing.h"

#include <algorithm>
#include <array>

namespace kc32 {

namespace {

constexpr int kFrequentCount = 14;     // places of the table of frequent bytes
constexpr int kEscapeCode = 14;        // a byte written as its two 4-bit halves
constexpr int kRunCode = 15;           // a run of one byte, its count next
constexpr std::size_t kLongestRun = 17;  // the count code holds run length - 2
constexpr std::size_t kPackedHead = 2 + kFrequentCount;

// Calls `f` with each line of a line list, in order.
template <class F>
void for_each_line(std::string_view list, F f) {
    std::size_t at = 0;
    while (list.size() - at >= 2) {
        std::size_t n = static_cast<std::uint8_t>(list[at]) | (static_cast<std::uint8_t>(list[at + 1]) << 8);
        at += 2;
        n = std::min(n, list.size() - at);
        // A list from append_text_line holds no longer line; the cut keeps length and text
        // in agreement for any other.
        f(list.substr(at, std::min(n, kMaxPackedLine)));
        at += n;
    }
}

// Two 4-bit codes a byte: the first in the low half.
struct NibbleWriter {
    std::vector<std::uint8_t>& out;
    bool half = false;  // the last byte has its low half only

    void put(int code) {
        if (half)
            out.back() = static_cast<std::uint8_t>(out.back() | ((code & 0xF) << 4));
        else
            out.push_back(static_cast<std::uint8_t>(code & 0xF));
        half = !half;
    }
};

// A byte as its frequent code, or as the escape and its two halves, high first.
void put_byte_item(NibbleWriter& w, const std::array<int, 256>& code, std::uint8_t b) {
    if (code[b] >= 0) {
        w.put(code[b]);
        return;
    }
    w.put(kEscapeCode);
    w.put(b >> 4);
    w.put(b & 0xF);
}

void put_line(NibbleWriter& w, const std::array<int, 256>& code, std::string_view line) {
    const std::size_t n = line.size();
    w.put(static_cast<int>(n >> 4));
    w.put(static_cast<int>(n & 0xF));
    std::size_t i = 0;
    while (i < n) {
        const auto b = static_cast<std::uint8_t>(line[i]);
        std::size_t j = i + 1;
        while (j < n && j - i < kLongestRun && static_cast<std::uint8_t>(line[j]) == b) ++j;
        // Two equal bytes make a run, but a frequent byte costs one code alone, so it needs three.
        const std::size_t shortest = code[b] >= 0 ? 3 : 2;
        if (j - i >= shortest) {
            w.put(kRunCode);
            w.put(static_cast<int>(j - i - 2));
            put_byte_item(w, code, b);
            i = j;
        } else {
            put_byte_item(w, code, b);
            ++i;
        }
    }
}

struct NibbleReader {
    std::span<const std::uint8_t> in;
    std::size_t at;  // in 4-bit codes from the first byte of `in`

    bool get(int& code) {
        if (at / 2 >= in.size()) return false;
        const std::uint8_t b = in[at / 2];
        code = (at % 2 == 0) ? (b & 0xF) : (b >> 4);
        ++at;
        return true;
    }
};

// A byte item: a frequent code, or the escape with two halves.
bool get_byte_item(NibbleReader& r, const std::uint8_t* table, std::uint8_t& b, std::string& problem) {
    int c = 0;
    if (!r.get(c)) return false;
    if (c < kFrequentCount) {
        b = table[c];
        return true;
    }
    if (c == kRunCode) {
        problem = "a run whose byte is a run again";
        return false;
    }
    int high = 0, low = 0;
    if (!r.get(high) || !r.get(low)) return false;
    b = static_cast<std::uint8_t>((high << 4) | low);
    return true;
}

}  // namespace

bool append_text_line(std::string& list, std::string_view line) {
    const bool whole = line.size() <= kMaxPackedLine;
    if (!whole) line = line.substr(0, kMaxPackedLine);
    list.push_back(static_cast<char>(line.size() & 0xFF));
    list.push_back(static_cast<char>(line.size() >> 8));
    list.append(line);
    return whole;
}

PackedText pack_text_lines(std::string_view list) {
    PackedText p;
    if (list.empty()) return p;

    std::array<long, 256> counts{};
    for_each_line(list, [&](std::string_view line) {
        ++p.count;
        p.longest = std::max(p.longest, static_cast<int>(line.size()));
        for (char ch : line) ++counts[static_cast<std::uint8_t>(ch)];
    });

    // Each place takes the byte with the highest remaining count, the smaller byte on a tie.
    // Once the bytes that occur are used up, the remaining places hold 0; a byte listed twice
    // is coded by its later place.
    std::array<std::uint8_t, kFrequentCount> table{};
    std::array<int, 256> code;
    code.fill(-1);
    for (int place = 0; place < kFrequentCount; ++place) {
        int best = 0;
        for (int v = 1; v < 256; ++v)
            if (counts[static_cast<std::size_t>(v)] > counts[static_cast<std::size_t>(best)]) best = v;
        table[static_cast<std::size_t>(place)] = static_cast<std::uint8_t>(best);
        counts[static_cast<std::size_t>(best)] = 0;
        code[static_cast<std::size_t>(best)] = place;
    }

    // The head: the line count, then the table of frequent bytes.
    p.bytes.assign(2 + table.size(), 0);
    p.bytes[0] = static_cast<std::uint8_t>(p.count & 0xFF);
    p.bytes[1] = static_cast<std::uint8_t>((p.count >> 8) & 0xFF);
    std::copy(table.begin(), table.end(), p.bytes.begin() + 2);
    NibbleWriter w{p.bytes};
    for_each_line(list, [&](std::string_view line) { put_line(w, code, line); });
    if (w.half) w.put(0);
    return p;
}

bool unpack_text_lines(std::span<const std::uint8_t> packed, std::vector<std::string>& lines, std::size_t& used,
                       std::string& problem) {
    lines.clear();
    used = 0;
    if (packed.empty()) return true;  // an empty list packs to nothing
    if (packed.size() < kPackedHead) {
        problem = "packed lines: " + std::to_string(kPackedHead) + " bytes needed for the head, " +
                  std::to_string(packed.size()) + " present";
        return false;
    }
    const int count = packed[0] | (packed[1] << 8);
    const std::uint8_t* table = packed.data() + 2;
    NibbleReader r{packed, 2 * kPackedHead};
    for (int n = 1; n <= count; ++n) {
        const std::string where = "packed lines: line " + std::to_string(n) + " of " + std::to_string(count);
        int high = 0, low = 0;
        std::string line;
        bool ok = r.get(high) && r.get(low);
        const std::size_t length = static_cast<std::size_t>((high << 4) | low);
        while (ok && line.size() < length) {
            int c = 0;
            std::uint8_t b = 0;
            std::size_t repeat = 1;
            if (!r.get(c)) {
                ok = false;
            } else if (c == kRunCode) {
                int k = 0;
                ok = r.get(k) && get_byte_item(r, table, b, problem);
                repeat = static_cast<std::size_t>(k) + 2;
            } else {
                --r.at;  // the code is the byte item itself
                ok = get_byte_item(r, table, b, problem);
            }
            if (ok && line.size() + repeat > length) {
                problem = where + ": a run of " + std::to_string(repeat) + " passes its length " + std::to_string(length);
                return false;
            }
            if (ok) line.append(repeat, static_cast<char>(b));
        }
        if (!ok) {
            problem = where + (problem.empty() ? ": runs past the end of the bytes" : ": " + problem);
            return false;
        }
        lines.push_back(std::move(line));
    }
    int padding = 0;
    if (r.at % 2 == 1 && r.get(padding) && padding != 0) {
        problem = "packed lines: the code after the last line is " + std::to_string(padding) + ", 0 expected";
        return false;
    }
    used = r.at / 2;
    return true;
}

}  // namespace kc32
