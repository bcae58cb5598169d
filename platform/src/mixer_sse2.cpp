// The mixer's loops in SSE2 (every x86-64): four frames at a time. See
// mixer_kernels.h for what each does; every lane does the operations of the
// one-frame code in the same order.
#include "mixer_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "sound_internal.h"

namespace kplat {

namespace {

// The cubic of mixCubic() in four lanes.
inline __m128 cubic4(__m128 sm1, __m128 s0, __m128 s1, __m128 s2, __m128 t) {
    const __m128 inner = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(3.0f), _mm_sub_ps(s0, s1)), s2), sm1);
    const __m128 middle = _mm_add_ps(
        _mm_sub_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), sm1), _mm_mul_ps(_mm_set1_ps(5.0f), s0)),
                              _mm_mul_ps(_mm_set1_ps(4.0f), s1)),
                   s2),
        _mm_mul_ps(t, inner));
    const __m128 outer = _mm_add_ps(_mm_sub_ps(s1, sm1), _mm_mul_ps(t, middle));
    return _mm_add_ps(s0, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), t), outer));
}

// Sign-extends the low and the high four 16-bit lanes to floats.
inline __m128 lowToFloat(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16)); }
inline __m128 highToFloat(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16)); }

// The low and the high 16 bits of each 32-bit lane (left and right samples of
// stereo frames) as floats.
inline __m128 leftToFloat(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16)); }
inline __m128 rightToFloat(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(v, 16)); }

// Converts four unsigned 32-bit lanes to float exactly as a scalar conversion
// rounds them: both 16-bit halves convert exactly, the high half scales by a
// power of two exactly, and the one rounding happens in the sum.
inline __m128 unsignedToFloat(__m128i v) {
    const __m128 high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(v, 16)), _mm_set1_ps(65536.0f));
    const __m128 low = _mm_cvtepi32_ps(_mm_and_si128(v, _mm_set1_epi32(0xffff)));
    return _mm_add_ps(high, low);
}

// The gains of the next four frames as (left, right) pairs: frames 0 and 1,
// then 2 and 3.
inline void nextGains(MixGains& g, __m128& first, __m128& second) {
    if (!g.ramp) {
        first = second = _mm_setr_ps(g.left, g.right, g.left, g.right);
        return;
    }
    first = _mm_loadu_ps(g.ramp);
    second = _mm_loadu_ps(g.ramp + 4);
    g.ramp += 8;
}

// Adds four frames' (left, right) pairs times their gains into acc.
inline void addFrames(__m128 frames01, __m128 frames23, __m128 gains01, __m128 gains23, float* acc) {
    _mm_storeu_ps(acc, _mm_add_ps(_mm_loadu_ps(acc), _mm_mul_ps(frames01, gains01)));
    _mm_storeu_ps(acc + 4, _mm_add_ps(_mm_loadu_ps(acc + 4), _mm_mul_ps(frames23, gains23)));
}

template <uint32_t channels>
void sameRate(const int16_t* s, uint32_t frames, MixGains& gains, float* acc) {
    MixGains g = gains;  // in registers: acc may alias the caller's copy
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4, s += 4 * channels, acc += 8) {
        __m128 g01, g23;
        nextGains(g, g01, g23);
        if constexpr (channels == 1) {
            const __m128 v = lowToFloat(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)));
            addFrames(_mm_unpacklo_ps(v, v), _mm_unpackhi_ps(v, v), g01, g23, acc);
        } else {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            addFrames(lowToFloat(v), highToFloat(v), g01, g23, acc);
        }
    }
    for (; i < frames; ++i, s += channels, acc += 2) mixOneFrame(s, channels, g, acc);
    gains = g;
}

// The fractions step in 32-bit lanes, which wrap exactly as the low half of
// the 64-bit position does. One copy per channel count keeps the taps in
// registers.
template <uint32_t channels>
void groupsInside(const int16_t* data, uint64_t pos, uint64_t step, uint32_t groups, MixGains& gains, float* acc) {
    MixGains g = gains;  // in registers: acc may alias the caller's copy
    const uint32_t stepFrac = static_cast<uint32_t>(step);
    __m128i frac = _mm_add_epi32(
        _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(pos))),
        _mm_setr_epi32(0, static_cast<int>(stepFrac), static_cast<int>(2 * stepFrac), static_cast<int>(3 * stepFrac)));
    const __m128i fracStep = _mm_set1_epi32(static_cast<int>(4 * stepFrac));
    for (uint32_t group = 0; group < groups; ++group, acc += 8) {
        // The four taps of four frames, transposed as 16-bit integers so that
        // tap vector j holds tap j of frames 0 to 3 in its lanes.
        // Each frame's taps start a frame before its position (scalar
        // registers: see the AVX2 set).
        auto next = [&data, &pos, step] {
            const int16_t* at =
                data + (static_cast<int64_t>(pos >> MIX_FRAC_BITS) - 1) * static_cast<int64_t>(channels);
            pos += step;
            return at;
        };
        const __m128 tv = _mm_mul_ps(unsignedToFloat(frac), _mm_set1_ps(1.0f / 4294967296.0f));
        frac = _mm_add_epi32(frac, fracStep);
        __m128 left, right;
        if constexpr (channels == 1) {
            auto taps = [&next] { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(next())); };
            const __m128i x0 = taps(), x1 = taps(), x2 = taps(), x3 = taps();
            const __m128i t01 = _mm_unpacklo_epi16(x0, x1), t23 = _mm_unpacklo_epi16(x2, x3);
            const __m128i first = _mm_unpacklo_epi32(t01, t23);
            const __m128i second = _mm_unpackhi_epi32(t01, t23);
            left = right = cubic4(lowToFloat(first), highToFloat(first), lowToFloat(second), highToFloat(second), tv);
        } else {
            // Each 32-bit lane is one frame's left and right sample.
            auto taps = [&next] { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(next())); };
            const __m128i f0 = taps(), f1 = taps(), f2 = taps(), f3 = taps();
            const __m128i lo01 = _mm_unpacklo_epi32(f0, f1), hi01 = _mm_unpackhi_epi32(f0, f1);
            const __m128i lo23 = _mm_unpacklo_epi32(f2, f3), hi23 = _mm_unpackhi_epi32(f2, f3);
            const __m128i tap0 = _mm_unpacklo_epi64(lo01, lo23), tap1 = _mm_unpackhi_epi64(lo01, lo23);
            const __m128i tap2 = _mm_unpacklo_epi64(hi01, hi23), tap3 = _mm_unpackhi_epi64(hi01, hi23);
            left = cubic4(leftToFloat(tap0), leftToFloat(tap1), leftToFloat(tap2), leftToFloat(tap3), tv);
            right = cubic4(rightToFloat(tap0), rightToFloat(tap1), rightToFloat(tap2), rightToFloat(tap3), tv);
        }
        __m128 g01, g23;
        nextGains(g, g01, g23);
        addFrames(_mm_unpacklo_ps(left, right), _mm_unpackhi_ps(left, right), g01, g23, acc);
    }
    gains = g;
}

// Eight samples at a time: where none is above the limiter's threshold each is
// rounded to the nearest (even on a tie) as lrint does, by the conversion the
// scalar code uses; otherwise the eight go through soundOutputSample.
void toOutput(const float* acc, int16_t* out, uint32_t samples) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 threshold = _mm_set1_ps(SOUND_LIMITER_THRESHOLD);
    uint32_t i = 0;
    for (; i + 8 <= samples; i += 8) {
        const __m128 a = _mm_loadu_ps(acc + i), b = _mm_loadu_ps(acc + i + 4);
        const __m128 loud = _mm_or_ps(_mm_cmpgt_ps(_mm_and_ps(a, magnitude), threshold),
                                      _mm_cmpgt_ps(_mm_and_ps(b, magnitude), threshold));
        if (_mm_movemask_ps(loud) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
        } else {
            for (uint32_t k = i; k < i + 8; ++k) out[k] = soundOutputSample(acc[k]);
        }
    }
    for (; i < samples; ++i) out[i] = soundOutputSample(acc[i]);
}

}  // namespace

const MixKernels& mixKernelsSse2() {
    static const MixKernels set{"sse2",  4, nullptr, {sameRate<1>, sameRate<2>}, {groupsInside<1>, groupsInside<2>},
                                toOutput};
    return set;
}

}  // namespace kplat

#endif
