// Searching a run of bytes for the first of two or three given values, or the last of one,
// and counting one value, sixteen bytes at a time where the processor allows. The lexer skips comments with these: most of a typical
// source is comment text, and a byte-by-byte loop over it was the largest cost of a compile.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kc32 {

namespace byte_scan_detail {

inline const unsigned char* scalar_find(const unsigned char* p, const unsigned char* end, unsigned char a,
                                        unsigned char b, unsigned char c) {
    for (; p < end; ++p)
        if (*p == a || *p == b || *p == c) return p;
    return end;
}

}  // namespace byte_scan_detail

// The first byte of [p, end) equal to a, b or c; end when there is none. Never reads outside
// the range. The first sixteen bytes are looked at alone (a short string or word ends there),
// the rest thirty-two at a time (a comment line runs on for longer).
inline const unsigned char* find_first_of3(const unsigned char* p, const unsigned char* end, unsigned char a,
                                           unsigned char b, unsigned char c) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
    const auto hits = [&](const unsigned char* q) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)), _mm_cmpeq_epi8(x, vc));
    };
    const auto mask = [](__m128i h) { return static_cast<unsigned>(_mm_movemask_epi8(h)); };
    if (end - p >= 16) {
        const unsigned m = mask(hits(p));
        if (m != 0) return p + __builtin_ctz(m);
        p += 16;
    }
    if (end - p >= 32) {
        const unsigned char* const last = end - 32;  // the last start of a whole step
        do {
            const __m128i low = hits(p);
            const __m128i high = hits(p + 16);
            if (mask(_mm_or_si128(low, high)) != 0) {
                const unsigned m = mask(low) | mask(high) << 16;
                return p + __builtin_ctz(m);
            }
            p += 32;
        } while (p <= last);
    }
    while (end - p >= 16) {
        const unsigned m = mask(hits(p));
        if (m != 0) return p + __builtin_ctz(m);
        p += 16;
    }
#endif
    return byte_scan_detail::scalar_find(p, end, a, b, c);
}

// The first byte of [p, end) equal to a or b; end when there is none. The compiler folds
// the repeated comparison away, so this costs one comparison a step fewer than three values.
inline const unsigned char* find_first_of2(const unsigned char* p, const unsigned char* end, unsigned char a,
                                           unsigned char b) {
    return find_first_of3(p, end, a, b, b);
}

// The number of bytes of [p, end) equal to b. Never reads outside the range.
inline std::size_t count_byte(const unsigned char* p, const unsigned char* end, unsigned char b) {
    std::size_t n = 0;
#if defined(__SSE2__)
    if (end - p >= 16) {
        const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
        const __m128i zero = _mm_setzero_si128();
        // Each lane of an accumulator adds the matches of its chunks as -1 each, so it takes at
        // most 255 chunks before its lanes are negated and summed.
        const auto add_lanes = [&](__m128i acc) {
            const __m128i sums = _mm_sad_epu8(_mm_sub_epi8(zero, acc), zero);
            n += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
        };
        const auto chunk = [&](const unsigned char* q) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), vb);
        };
        while (end - p >= 32) {
            const std::ptrdiff_t pairs = std::min<std::ptrdiff_t>((end - p) / 32, 127);
            const unsigned char* stop = p + 32 * pairs;
            __m128i acc = zero;
            for (; p != stop; p += 32) acc = _mm_add_epi8(acc, _mm_add_epi8(chunk(p), chunk(p + 16)));
            add_lanes(acc);
        }
        __m128i acc = zero;
        if (end - p >= 16) {
            acc = _mm_add_epi8(acc, chunk(p));
            p += 16;
        }
        if (p != end) {
            // The last 16 bytes of the range, of which only those from p on are counted.
            static constexpr unsigned char kLastLanes[32] = {0,    0,    0,    0,    0,    0,    0,    0,
                                                             0,    0,    0,    0,    0,    0,    0,    0,
                                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            const std::ptrdiff_t rest = end - p;  // 1 to 15
            const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLastLanes + rest));
            acc = _mm_add_epi8(acc, _mm_and_si128(chunk(end - 16), keep));
            p = end;
        }
        add_lanes(acc);
    }
#endif
    for (; p < end; ++p) n += *p == b;
    return n;
}

// The last byte of [p, end) equal to b; nullptr when there is none. Never reads outside the
// range.
inline const unsigned char* find_last(const unsigned char* p, const unsigned char* end, unsigned char b) {
#if defined(__SSE2__)
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    while (end - p >= 16) {
        end -= 16;
        const unsigned m =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end)), vb)));
        if (m != 0) return end + (31 - __builtin_clz(m));
    }
#endif
    while (end > p)
        if (*--end == b) return end;
    return nullptr;
}

}  // namespace kc32
