// Searching a run of bytes for the first of two or three given values, sixteen bytes at a
// time where the processor allows. The lexer skips comments with these: most of a typical
// source is comment text, and a byte-by-byte loop over it was the largest cost of a compile.
#pragma once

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
    while (end - p >= 32) {
        const __m128i low = hits(p);
        const __m128i high = hits(p + 16);
        if (mask(_mm_or_si128(low, high)) != 0) {
            const unsigned m = mask(low) | mask(high) << 16;
            return p + __builtin_ctz(m);
        }
        p += 32;
    }
    while (end - p >= 16) {
        const unsigned m = mask(hits(p));
        if (m != 0) return p + __builtin_ctz(m);
        p += 16;
    }
#endif
    return byte_scan_detail::scalar_find(p, end, a, b, c);
}

// The first byte of [p, end) equal to a or b; end when there is none.
inline const unsigned char* find_first_of2(const unsigned char* p, const unsigned char* end, unsigned char a,
                                           unsigned char b) {
    return find_first_of3(p, end, a, b, b);
}

}  // namespace kc32
