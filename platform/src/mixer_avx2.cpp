// The mixer's loops in AVX2: eight frames at a time, for processors that have
// it (mixer_kernels.cpp chooses). Only the functions marked KPLAT_AVX2 use its
// instructions, and none uses fused multiply-adds: every lane does the
// operations of the one-frame code in the same order, as the SSE2 set does.
#include "mixer_kernels.h"

#if defined(KPLAT_MIXER_AVX2)
#include <immintrin.h>

#include "sound_internal.h"

#define KPLAT_AVX2 __attribute__((target("avx2")))

namespace kplat {

namespace {

// The cubic of mixCubic() in eight lanes.
KPLAT_AVX2 inline __m256 cubic8(__m256 sm1, __m256 s0, __m256 s1, __m256 s2, __m256 t) {
    const __m256 inner =
        _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(3.0f), _mm256_sub_ps(s0, s1)), s2), sm1);
    const __m256 middle =
        _mm256_add_ps(_mm256_sub_ps(_mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(2.0f), sm1),
                                                                _mm256_mul_ps(_mm256_set1_ps(5.0f), s0)),
                                                  _mm256_mul_ps(_mm256_set1_ps(4.0f), s1)),
                                    s2),
                      _mm256_mul_ps(t, inner));
    const __m256 outer = _mm256_add_ps(_mm256_sub_ps(s1, sm1), _mm256_mul_ps(t, middle));
    return _mm256_add_ps(s0, _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(0.5f), t), outer));
}

// Eight 16-bit samples to floats.
KPLAT_AVX2 inline __m256 toFloat(__m128i v) { return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(v)); }

// The low and the high 16 bits of each 32-bit lane (left and right samples of
// stereo frames) as floats.
KPLAT_AVX2 inline __m256 leftToFloat(__m256i v) {
    return _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16));
}
KPLAT_AVX2 inline __m256 rightToFloat(__m256i v) { return _mm256_cvtepi32_ps(_mm256_srai_epi32(v, 16)); }

// Unsigned 32-bit lanes to float, rounded as a scalar conversion rounds them
// (see the SSE2 set).
KPLAT_AVX2 inline __m256 unsignedToFloat(__m256i v) {
    const __m256 high = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(v, 16)), _mm256_set1_ps(65536.0f));
    const __m256 low = _mm256_cvtepi32_ps(_mm256_and_si256(v, _mm256_set1_epi32(0xffff)));
    return _mm256_add_ps(high, low);
}

// The gains of the next eight frames as (left, right) pairs: frames 0 to 3,
// then 4 to 7.
KPLAT_AVX2 inline void nextGains(MixGains& g, __m256& first, __m256& second) {
    if (!g.ramp) {
        first = second = _mm256_setr_ps(g.left, g.right, g.left, g.right, g.left, g.right, g.left, g.right);
        return;
    }
    first = _mm256_loadu_ps(g.ramp);
    second = _mm256_loadu_ps(g.ramp + 8);
    g.ramp += 16;
}

// Adds eight frames' (left, right) pairs times their gains into acc.
KPLAT_AVX2 inline void addFrames(__m256 frames0123, __m256 frames4567, __m256 gains0123, __m256 gains4567, float* acc) {
    _mm256_storeu_ps(acc, _mm256_add_ps(_mm256_loadu_ps(acc), _mm256_mul_ps(frames0123, gains0123)));
    _mm256_storeu_ps(acc + 8, _mm256_add_ps(_mm256_loadu_ps(acc + 8), _mm256_mul_ps(frames4567, gains4567)));
}

// Mono samples of eight frames as (left, right) pairs: frames 0 to 3, 4 to 7.
KPLAT_AVX2 inline void monoPairs(__m256 v, __m256& first, __m256& second) {
    first = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    second = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7));
}

template <uint32_t channels>
KPLAT_AVX2 void sameRate(const int16_t* s, uint32_t frames, MixGains& gains, float* acc) {
    MixGains g = gains;  // in registers: acc may alias the caller's copy
    uint32_t i = 0;
    for (; i + 8 <= frames; i += 8, s += 8 * channels, acc += 16) {
        __m256 g0, g1;
        nextGains(g, g0, g1);
        __m256 f0, f1;
        if constexpr (channels == 1) {
            monoPairs(toFloat(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))), f0, f1);
        } else {
            f0 = toFloat(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
            f1 = toFloat(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8)));
        }
        addFrames(f0, f1, g0, g1, acc);
    }
    for (; i < frames; ++i, s += channels, acc += 2) mixOneFrame(s, channels, g, acc);
    gains = g;
}

template <uint32_t channels>
KPLAT_AVX2 void groupsInside(const int16_t* data, uint64_t pos, uint64_t step, uint32_t groups, MixGains& gains,
                             float* acc) {
    MixGains g = gains;  // in registers: acc may alias the caller's copy
    const uint32_t stepFrac = static_cast<uint32_t>(step);
    __m256i frac = _mm256_add_epi32(
        _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(pos))),
        _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(stepFrac)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256i fracStep = _mm256_set1_epi32(static_cast<int>(8 * stepFrac));
    for (uint32_t group = 0; group < groups; ++group, acc += 16) {
        // Each frame's taps start a frame before its position. Loaded one by
        // one in scalar registers: kept in an array, the compiler builds the
        // addresses in vectors and reads them back through memory.
        auto next = [&data, &pos, step] {
            const int16_t* at =
                data + (static_cast<int64_t>(pos >> MIX_FRAC_BITS) - 1) * static_cast<int64_t>(channels);
            pos += step;
            return at;
        };
        const __m256 tv = _mm256_mul_ps(unsignedToFloat(frac), _mm256_set1_ps(1.0f / 4294967296.0f));
        frac = _mm256_add_epi32(frac, fracStep);
        __m256 pairs0, pairs1;
        if constexpr (channels == 1) {
            // Four taps of eight frames, transposed as 16-bit integers so that
            // tap vector j holds tap j of frames 0 to 7.
            auto taps = [&next] { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(next())); };
            const __m128i x0 = taps(), x1 = taps(), x2 = taps(), x3 = taps();
            const __m128i x4 = taps(), x5 = taps(), x6 = taps(), x7 = taps();
            const __m128i t01 = _mm_unpacklo_epi16(x0, x1), t23 = _mm_unpacklo_epi16(x2, x3);
            const __m128i t45 = _mm_unpacklo_epi16(x4, x5), t67 = _mm_unpacklo_epi16(x6, x7);
            const __m128i low03 = _mm_unpacklo_epi32(t01, t23), high03 = _mm_unpackhi_epi32(t01, t23);
            const __m128i low47 = _mm_unpacklo_epi32(t45, t67), high47 = _mm_unpackhi_epi32(t45, t67);
            const __m256 v =
                cubic8(toFloat(_mm_unpacklo_epi64(low03, low47)), toFloat(_mm_unpackhi_epi64(low03, low47)),
                       toFloat(_mm_unpacklo_epi64(high03, high47)), toFloat(_mm_unpackhi_epi64(high03, high47)), tv);
            monoPairs(v, pairs0, pairs1);
        } else {
            // Each 32-bit lane is one frame's left and right sample; frames 0
            // to 3 in the low halves, 4 to 7 in the high ones, which the
            // in-half unpacks transpose alike.
            auto taps = [&next] { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(next())); };
            const __m128i x0 = taps(), x1 = taps(), x2 = taps(), x3 = taps();
            const __m128i x4 = taps(), x5 = taps(), x6 = taps(), x7 = taps();
            const __m256i f0 = _mm256_setr_m128i(x0, x4), f1 = _mm256_setr_m128i(x1, x5);
            const __m256i f2 = _mm256_setr_m128i(x2, x6), f3 = _mm256_setr_m128i(x3, x7);
            const __m256i lo01 = _mm256_unpacklo_epi32(f0, f1), hi01 = _mm256_unpackhi_epi32(f0, f1);
            const __m256i lo23 = _mm256_unpacklo_epi32(f2, f3), hi23 = _mm256_unpackhi_epi32(f2, f3);
            const __m256i tap0 = _mm256_unpacklo_epi64(lo01, lo23), tap1 = _mm256_unpackhi_epi64(lo01, lo23);
            const __m256i tap2 = _mm256_unpacklo_epi64(hi01, hi23), tap3 = _mm256_unpackhi_epi64(hi01, hi23);
            const __m256 left = cubic8(leftToFloat(tap0), leftToFloat(tap1), leftToFloat(tap2), leftToFloat(tap3), tv);
            const __m256 right =
                cubic8(rightToFloat(tap0), rightToFloat(tap1), rightToFloat(tap2), rightToFloat(tap3), tv);
            // Pairs of frames 0, 1, 4, 5 and 2, 3, 6, 7, then in frame order.
            const __m256 p0 = _mm256_unpacklo_ps(left, right), p1 = _mm256_unpackhi_ps(left, right);
            pairs0 = _mm256_permute2f128_ps(p0, p1, 0x20);
            pairs1 = _mm256_permute2f128_ps(p0, p1, 0x31);
        }
        __m256 g0, g1;
        nextGains(g, g0, g1);
        addFrames(pairs0, pairs1, g0, g1, acc);
    }
    gains = g;
}

// As the SSE2 set's: sixteen samples at a time, rounded by the conversion
// where none is above the limiter's threshold.
KPLAT_AVX2 void toOutput(const float* acc, int16_t* out, uint32_t samples) {
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 threshold = _mm256_set1_ps(SOUND_LIMITER_THRESHOLD);
    uint32_t i = 0;
    for (; i + 16 <= samples; i += 16) {
        const __m256 a = _mm256_loadu_ps(acc + i), b = _mm256_loadu_ps(acc + i + 8);
        const __m256 loud = _mm256_or_ps(_mm256_cmp_ps(_mm256_and_ps(a, magnitude), threshold, _CMP_GT_OQ),
                                         _mm256_cmp_ps(_mm256_and_ps(b, magnitude), threshold, _CMP_GT_OQ));
        if (_mm256_movemask_ps(loud) == 0) {
            // The pack works in halves: fix the order of the four groups of four.
            const __m256i packed = _mm256_packs_epi32(_mm256_cvtps_epi32(a), _mm256_cvtps_epi32(b));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(packed, 0xd8));
        } else {
            for (uint32_t k = i; k < i + 16; ++k) out[k] = soundOutputSample(acc[k]);
        }
    }
    for (; i < samples; ++i) out[i] = soundOutputSample(acc[i]);
}

}  // namespace

const MixKernels& mixKernelsAvx2() {
    static const MixKernels set{
        "avx2", 8, &mixKernelsSse2(), {sameRate<1>, sameRate<2>}, {groupsInside<1>, groupsInside<2>}, toOutput};
    return set;
}

}  // namespace kplat

#endif
