#include "jpeg_planes.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KIMAGE_PLANES_AVX2 1
#endif

namespace kimage {

#if KIMAGE_PLANES_AVX2

namespace {

#define KIMAGE_AVX2 __attribute__((target("avx2")))

// One chroma row doubled both ways, the way libjpeg's fancy upsampler does it:
// column sums 3 * near + far, then each output sample (3 * its sum + the
// neighbour's + 8 on the left, + 7 on the right) / 16, the edge sums repeated.
// `sums` has room for chromaWidth + 2 + 32 values, `out` for 2 * chromaWidth + 64.
KIMAGE_AVX2 inline void upsampleRow(const uint8_t* near, const uint8_t* far, int32_t chromaWidth, int16_t* sums,
                                    uint8_t* out) {
    int16_t* s = sums + 1;
    for (int32_t x = 0; x < chromaWidth; x += 16) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(near + x)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(far + x)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + x),
                            _mm256_add_epi16(_mm256_add_epi16(a, a), _mm256_add_epi16(a, b)));
    }
    s[-1] = s[0];
    s[chromaWidth] = s[chromaWidth - 1];
    const __m256i eight = _mm256_set1_epi16(8), seven = _mm256_set1_epi16(7);
    for (int32_t x = 0; x < chromaWidth; x += 16) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x - 1));
        const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x + 1));
        const __m256i three = _mm256_add_epi16(_mm256_add_epi16(c, c), c);
        const __m256i even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(three, left), eight), 4);
        const __m256i odd = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(three, right), seven), 4);
        // As 16-bit lanes, even | odd << 8 is the two output bytes in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * x), _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
    }
}

// Sixteen pixels from their Y, Cb and Cr bytes, libjpeg's integer conversion
// (16 fraction bits, rounded):
//   red   = y + cr + (26345 cr + 32768) >> 16        (1.40200 cr)
//   green = y + (-22554 cb - 46802 cr + 32768) >> 16 (-0.34414 cb - 0.71414 cr)
//   blue  = y + cb + (50594 cb + 32768) >> 16        (1.77200 cb)
// with cb, cr - 128, each clamped into 0..255. For every value -128..127 the
// rounding high multiplies by 13172 and 25297 give the red and blue fractions
// exactly; green is summed in 32 bits.
KIMAGE_AVX2 inline void convert16(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint32_t* out) {
    const __m256i centre = _mm256_set1_epi16(128);
    const __m256i luma = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
    const __m256i b =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb))), centre);
    const __m256i r =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr))), centre);
    const __m256i red = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(r, _mm256_set1_epi16(13172)), r), luma);
    const __m256i blue = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(b, _mm256_set1_epi16(25297)), b), luma);
    // (cb, 2 cr) pairs against (-22554, -23401).
    const __m256i r2 = _mm256_add_epi16(r, r);
    const __m256i factors = _mm256_set1_epi32(int32_t((uint32_t(uint16_t(-23401)) << 16) | uint16_t(-22554)));
    const __m256i half = _mm256_set1_epi32(32768);
    const __m256i low =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(b, r2), factors), half), 16);
    const __m256i high =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(b, r2), factors), half), 16);
    const __m256i green = _mm256_add_epi16(_mm256_packs_epi32(low, high), luma);
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(255);
    const __m256i redGreen =
        _mm256_or_si256(_mm256_min_epi16(_mm256_max_epi16(red, zero), top),
                        _mm256_slli_epi16(_mm256_min_epi16(_mm256_max_epi16(green, zero), top), 8));
    const __m256i blueZero = _mm256_min_epi16(_mm256_max_epi16(blue, zero), top);
    // Lanes hold pixels 0-3 and 8-11 (first), 4-7 and 12-15 (second).
    const __m256i first = _mm256_unpacklo_epi16(redGreen, blueZero);
    const __m256i second = _mm256_unpackhi_epi16(redGreen, blueZero);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(first, second, 0x31));
}

KIMAGE_AVX2 void planesToRowAvx2(const uint8_t* luma, const uint8_t* cbNear, const uint8_t* cbFar,
                                 const uint8_t* crNear, const uint8_t* crFar, int32_t chromaWidth, int32_t width,
                                 uint8_t* scratch, uint32_t* row) {
    const size_t span = size_t(chromaWidth) + PLANES_ROW_SLACK;
    int16_t* sums = reinterpret_cast<int16_t*>(scratch);
    uint8_t* cb = scratch + 2 * span;
    uint8_t* cr = cb + 2 * span;
    upsampleRow(cbNear, cbFar, chromaWidth, sums, cb);
    upsampleRow(crNear, crFar, chromaWidth, sums, cr);
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) convert16(luma + x, cb + x, cr + x, row + x);
    if (x < width) {
        uint32_t last[16];
        convert16(luma + x, cb + x, cr + x, last);
        std::memcpy(row + x, last, size_t(width - x) * 4);
    }
}

}  // namespace

bool planesPassAvailable() {
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

void planesToRow(const uint8_t* luma, const uint8_t* cbNear, const uint8_t* cbFar, const uint8_t* crNear,
                 const uint8_t* crFar, int32_t chromaWidth, int32_t width, uint8_t* scratch, uint32_t* row) {
    planesToRowAvx2(luma, cbNear, cbFar, crNear, crFar, chromaWidth, width, scratch, row);
}

#else

bool planesPassAvailable() { return false; }

void planesToRow(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int32_t, int32_t,
                 uint8_t*, uint32_t*) {}

#endif

}  // namespace kimage
