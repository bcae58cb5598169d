#include "row_copy.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KPLAT_VECTOR_COPY 1
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KPLAT_AVX2_COPY 1
#define KPLAT_AVX2 __attribute__((target("avx2")))
#endif
#endif

namespace kplat {

namespace {

// Rows longer than this (whole frames) go to memcpy, whose unrolled loops are
// a few per cent faster there; its call costs more than the copy of a sprite's
// row.
constexpr std::size_t LONG_ROW = 2048;

// Rows shorter than one vector: at most two overlapping moves of the largest
// power of two that fits (the moves read all of their bytes before writing).
inline void copyShort(uint8_t* d, const uint8_t* s, std::size_t n) {
    if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n >= 2) {
        uint16_t a, b;
        std::memcpy(&a, s, 2);
        std::memcpy(&b, s + n - 2, 2);
        std::memcpy(d, &a, 2);
        std::memcpy(d + n - 2, &b, 2);
    } else if (n == 1) {
        *d = *s;
    }
}

#if KPLAT_VECTOR_COPY
// One row of n >= 16 bytes: whole vectors from the start, then the last
// vector ending at the row's end (it may overlap the one before; the source
// is not written, so it copies the same bytes again). Long rows store the first
// vector as it falls and the rest aligned to the destination, so that no store
// straddles a cache line.
inline void copyRow16(uint8_t* d, const uint8_t* s, std::size_t n) {
    std::size_t i = 0;
    if (n > 64) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        for (i = 16 - (reinterpret_cast<uintptr_t>(d) & 15); i + 16 < n; i += 16)
            _mm_store_si128(reinterpret_cast<__m128i*>(d + i),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    } else {
        for (; i + 16 < n; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)));
}
#endif

#if KPLAT_AVX2_COPY
// The same with 256-bit vectors, for n >= 32.
KPLAT_AVX2 inline void copyRow32(uint8_t* d, const uint8_t* s, std::size_t n) {
    std::size_t i = 0;
    if (n > 128) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
        i = 32 - (reinterpret_cast<uintptr_t>(d) & 31);
        for (; i + 64 < n; i += 64) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32));
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), a);
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + 32), b);
        }
        for (; i + 32 < n; i += 32)
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
    } else {
        for (; i + 32 < n; i += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 32)));
}

KPLAT_AVX2 void copyRowsAvx2(uint8_t* d, std::ptrdiff_t dp, const uint8_t* s, std::ptrdiff_t sp, std::size_t n, int h) {
    for (int y = 0; y < h; ++y, d += dp, s += sp) copyRow32(d, s, n);
}

bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

}  // namespace

void copyRowsNarrow(uint8_t* d, std::ptrdiff_t dp, const uint8_t* s, std::ptrdiff_t sp, std::size_t n, int h) {
#if KPLAT_VECTOR_COPY
    if (n >= 16) {
        for (int y = 0; y < h; ++y, d += dp, s += sp) copyRow16(d, s, n);
        return;
    }
#endif
    for (int y = 0; y < h; ++y, d += dp, s += sp) copyShort(d, s, n);
}

void copyRows(uint8_t* d, std::ptrdiff_t dp, const uint8_t* s, std::ptrdiff_t sp, std::size_t n, int h) {
    if (n > LONG_ROW) {
        for (int y = 0; y < h; ++y, d += dp, s += sp) std::memcpy(d, s, n);
        return;
    }
#if KPLAT_AVX2_COPY
    if (n >= 32 && hasAvx2()) return copyRowsAvx2(d, dp, s, sp, n, h);
#endif
    copyRowsNarrow(d, dp, s, sp, n, h);
}

}  // namespace kplat
