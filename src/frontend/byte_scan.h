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
// the range.
inline const unsigned char* find_first_of3(const unsigned char* p, const unsigned char* end, unsigned char a,
                                           unsigned char b, unsigned char c) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                                         _mm_cmpeq_epi8(x, vc));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) return p + __builtin_ctz(mask);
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
