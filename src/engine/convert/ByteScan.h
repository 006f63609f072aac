#pragma once

// Scanning helpers for the in-memory fast path. With SSE2 they test 16 bytes per compare; without
// it (or with TARVELIN_NO_SIMD) they fall back to memchr and byte loops, so the sources build for
// targets that lack SSE2. The portable loops also run where SSE2 exists when the portable kernel
// set is chosen (KernelSet.h), which lets them be tested on any machine.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "KernelSet.h"

#if defined(__SSE2__) && !defined(TARVELIN_NO_SIMD)
#define TARVELIN_SSE2 1
#include <emmintrin.h>
#if defined(__GNUC__)
// GCC and clang compile single functions for AVX2 beside the SSE2 baseline; they run only where
// KernelSet says the processor has it.
#define TARVELIN_AVX2 1
#define TARVELIN_AVX2_TARGET __attribute__((target("avx2,bmi,popcnt")))
#include <immintrin.h>
#endif
#endif

namespace tarvelin::scan {

#if TARVELIN_SSE2
inline constexpr bool kHaveSse2 = true;
#else
inline constexpr bool kHaveSse2 = false;
#endif

// Whether the vector loops may run: SSE2 is built in and the portable set is not forced.
inline bool UseVectors() {
    return kHaveSse2 && fast::ActiveKernelSet() != fast::KernelSet::Portable;
}

#if TARVELIN_SSE2

inline constexpr std::size_t kChunk = 16;

inline __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Equal(__m128i v, char byte) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(byte)); }
inline unsigned Bits(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

#endif

// First CR or LF in [p, end), or end.
inline const char* FindBreakByte(const char* p, const char* end) {
#if TARVELIN_SSE2
    if (UseVectors()) {
        for (; static_cast<std::size_t>(end - p) >= kChunk; p += kChunk) {
            const __m128i v = Load(p);
            const unsigned bits = Bits(_mm_or_si128(Equal(v, '\r'), Equal(v, '\n')));
            if (bits != 0) return p + std::countr_zero(bits);
        }
    }
#endif
    // Searching in slices keeps a file without CR from being read to its end just to find the
    // LF of its first line.
    constexpr std::size_t kSlice = 4096;
    for (; static_cast<std::size_t>(end - p) > kSlice; p += kSlice) {
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', kSlice));
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', kSlice));
        if (cr == nullptr) cr = lf;
        if (lf == nullptr) lf = cr;
        if (cr != nullptr) return cr < lf ? cr : lf;
    }
    for (; p < end; ++p) {
        if (*p == '\r' || *p == '\n') return p;
    }
    return end;
}

}  // namespace tarvelin::scan
