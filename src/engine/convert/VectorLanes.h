#pragma once

// The vector operations the block kernel (ReplaceKernel.h) is written in, 32 bytes at a time: as
// two SSE2 vectors, or as one AVX2 vector in functions compiled for AVX2 alone. Both give the same
// bits, so the kernel is written once.

#include <cstddef>
#include <cstdint>

#include "ByteScan.h"

namespace tarvelin::fast {

#if TARVELIN_SSE2
struct Sse2Lanes {
    static constexpr std::size_t kWidth = 32;
    // Bit i is set where p[i] == byte.
    static std::uint32_t Equal(const char* p, char byte) {
        return scan::Bits(scan::Equal(scan::Load(p), byte)) |
               scan::Bits(scan::Equal(scan::Load(p + 16), byte)) << 16;
    }
    static void Copy(char* dst, const char* src) {
        const __m128i low = scan::Load(src);
        const __m128i high = scan::Load(src + 16);
        scan::Store(dst, low);
        scan::Store(dst + 16, high);
    }
};
#endif

#if TARVELIN_AVX2
struct Avx2Lanes {
    static constexpr std::size_t kWidth = 32;
    TARVELIN_AVX2_TARGET static std::uint32_t Equal(const char* p, char byte) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        return static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(byte))));
    }
    TARVELIN_AVX2_TARGET static void Copy(char* dst, const char* src) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
    }
};
#endif

}  // namespace tarvelin::fast
