#pragma once

// Block scanning helpers for the in-memory fast path. With SSE2 a window of 64 bytes is tested in
// four 16-byte compares; without it the same functions fall back to plain byte loops and memchr,
// so the sources also build for targets that lack SSE2.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvelin::scan {

inline constexpr std::size_t kWindow = 64;

#if defined(__SSE2__)

inline std::uint64_t MaskOf(__m128i v, __m128i needle, int shift) {
    const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, needle)));
    return static_cast<std::uint64_t>(bits) << shift;
}

// Copies the kWindow bytes at `src` to `dst` and returns a bit per byte equal to `needle`.
inline std::uint64_t CopyWindow(char* dst, const char* src, __m128i needle) {
    const auto* s = reinterpret_cast<const __m128i*>(src);
    auto* d = reinterpret_cast<__m128i*>(dst);
    const __m128i v0 = _mm_loadu_si128(s);
    const __m128i v1 = _mm_loadu_si128(s + 1);
    const __m128i v2 = _mm_loadu_si128(s + 2);
    const __m128i v3 = _mm_loadu_si128(s + 3);
    _mm_storeu_si128(d, v0);
    _mm_storeu_si128(d + 1, v1);
    _mm_storeu_si128(d + 2, v2);
    _mm_storeu_si128(d + 3, v3);
    return MaskOf(v0, needle, 0) | MaskOf(v1, needle, 16) | MaskOf(v2, needle, 32) |
           MaskOf(v3, needle, 48);
}

struct WindowMasks {
    std::uint64_t cr;
    std::uint64_t lf;
};

inline WindowMasks MasksOf(const char* src) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    WindowMasks masks{0, 0};
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src) + i);
        masks.cr |= MaskOf(v, cr, 16 * i);
        masks.lf |= MaskOf(v, lf, 16 * i);
    }
    return masks;
}

#endif

// First CR or LF in [p, end), or end.
inline const char* FindBreakByte(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (bits != 0) return p + std::countr_zero(bits);
    }
#else
    // Searching in slices keeps a file without CR from being read to its end just to find the
    // LF of its first line.
    constexpr std::size_t kSlice = 4096;
    for (; static_cast<std::size_t>(end - p) > kSlice; p += kSlice) {
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', kSlice));
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', kSlice));
        if (cr != nullptr || lf != nullptr)
            return cr == nullptr || (lf != nullptr && lf < cr) ? lf : cr;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\r' || *p == '\n') return p;
    }
    return end;
}

}  // namespace tarvelin::scan
