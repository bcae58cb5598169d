// Polyphase synthesis: a 32-point DCT into the V values, then 16 windowed
// products per output sample.
//
// For a time slot t with subband samples S, the standard's 64 values
// V[i] = sum S[k] cos((16 + i)(2k + 1) pi / 64) follow from the DCT
// X[m] = sum S[k] cos(m (2k + 1) pi / 64) by symmetry. An output sample j sums,
// for i = 0..7, V of slot t-2i at j times D[64i + j] and V of slot t-2i-1 at
// 32 + j times D[64i + 32 + j]. So each slot keeps the two halves of its V:
// m_v[0] the first (V[0..31]), m_v[1] the second (V[32..63]), 16 slots each,
// and the window is read in the order of the slots' ages.
#include "kmpeg/ksynthesisfilter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kmpeg/kpcmbuffer.h"
#include "layer3_tables.h"
#include "vector_clones.h"

namespace {

// Lee's fast DCT: X[2m] from the DCT of the sums, X[2m+1] from the DCT of the
// scaled differences. c holds the constants of size N, then those of N/2, ...
template <int N>
inline void dct(const float* in, float* out, const float* c) {
    float a[N / 2], b[N / 2], A[N / 2], B[N / 2];
    for (int k = 0; k < N / 2; ++k) {
        a[k] = in[k] + in[N - 1 - k];
        b[k] = (in[k] - in[N - 1 - k]) * c[k];
    }
    dct<N / 2>(a, A, c + N / 2);
    dct<N / 2>(b, B, c + N / 2);
    for (int m = 0; m < N / 2 - 1; ++m) {
        out[2 * m] = A[m];
        out[2 * m + 1] = B[m] + B[m + 1];
    }
    out[N - 2] = A[N / 2 - 1];
    out[N - 1] = B[N / 2 - 1];
}

template <>
inline void dct<1>(const float* in, float* out, const float*) {
    out[0] = in[0];
}

inline int16_t roundClip(float sum) {
    // Round half away from zero without adding 0.5 (which can round a float just
    // below one half up): truncate, then look at the exact remainder. Written
    // without branches so that the compiler vectorises the output loop.
    float s = sum < -40000.0f ? -40000.0f : sum;
    s = s > 40000.0f ? 40000.0f : s;
    int32_t i = int32_t(s);
    const float remainder = s - float(i);  // exact for |s| < 2^23
    i += remainder >= 0.5f ? 1 : 0;
    i -= remainder <= -0.5f ? 1 : 0;
    i = i > 32767 ? 32767 : i;
    i = i < -32768 ? -32768 : i;
    return int16_t(i);
}

}  // namespace

KSynthesisFilter::KSynthesisFilter(int channel, float scale) : m_channel(channel), m_scale(scale) {
    kmpeg::tables();
    reset();
}

void KSynthesisFilter::reset() {
    std::memset(m_v, 0, sizeof m_v);
    std::memset(m_input, 0, sizeof m_input);
    m_position = 15;
}

namespace {

// The V halves of slot `position` from the 32 DCT outputs x, then the windowed
// sums rounded to 16 bits.
__attribute__((always_inline)) inline void windowSlot(float (*v)[512], const float* x, int position, float outputScale,
                                                      int16_t* out32) {
    const kmpeg::Layer3Tables& t = kmpeg::tables();
    float* first = v[0] + 32 * position;
    float* second = v[1] + 32 * position;
    for (int j = 0; j < 16; ++j) first[j] = x[16 + j];
    first[16] = 0.0f;
    for (int j = 17; j < 32; ++j) first[j] = -x[48 - j];
    for (int j = 0; j <= 16; ++j) second[j] = -x[16 - j];
    for (int j = 17; j < 32; ++j) second[j] = -x[j - 16];

    alignas(32) float acc[32];
    const float* d = t.synthesisWindow;
    const float* a[8];
    const float* b[8];
    for (int i = 0; i < 8; ++i) {
        // The newest slot has age 0; the slot written k steps earlier has age k.
        a[i] = v[0] + 32 * ((position - 2 * i) & 15);
        b[i] = v[1] + 32 * ((position - 2 * i - 1) & 15);
    }
    // Eight outputs at a time, so that their sums stay in registers.
    for (int jb = 0; jb < 32; jb += 8) {
        float sum[8] = {};
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            const float* d0 = d + 64 * i + jb;
            for (int j = 0; j < 8; ++j) sum[j] += a[i][jb + j] * d0[j] + b[i][jb + j] * d0[32 + j];
        }
        for (int j = 0; j < 8; ++j) acc[jb + j] = sum[j];
    }
#if defined(__SSE2__)
    // The same rule as roundClip, four samples at a time; the packing saturates.
    const __m128 scale = _mm_set1_ps(outputScale), lo = _mm_set1_ps(-40000.0f), hi = _mm_set1_ps(40000.0f);
    const __m128 half = _mm_set1_ps(0.5f), minusHalf = _mm_set1_ps(-0.5f);
    for (int j = 0; j < 32; j += 8) {
        __m128i v[2];
        for (int h = 0; h < 2; ++h) {
            __m128 x = _mm_mul_ps(_mm_load_ps(acc + j + 4 * h), scale);
            x = _mm_min_ps(_mm_max_ps(x, lo), hi);
            __m128i n = _mm_cvttps_epi32(x);
            const __m128 remainder = _mm_sub_ps(x, _mm_cvtepi32_ps(n));
            n = _mm_sub_epi32(n, _mm_castps_si128(_mm_cmpge_ps(remainder, half)));
            n = _mm_add_epi32(n, _mm_castps_si128(_mm_cmple_ps(remainder, minusHalf)));
            v[h] = n;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out32 + j), _mm_packs_epi32(v[0], v[1]));
    }
#else
    for (int j = 0; j < 32; ++j) out32[j] = roundClip(acc[j] * outputScale);
#endif
}

// One time slot. Built for AVX2 as well as the base instruction set; both do
// the same operations in the same order, so their output is identical.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
KMPEG_CLONES_AVX2
#endif
void synthesizeSlot(float (*v)[512], const float* input, int position, float outputScale, int16_t* out32) {
    // Inputs are bounded (dequantised values stay below about 1e9 whatever the
    // stream says), so the sums stay finite and the rounding clips them.
    float x[32];
    dct<32>(input, x, kmpeg::tables().dctConstant);
    windowSlot(v, x, position, outputScale, out32);
}

// Lee's DCT as above, on kLanes time slots at once: every step is a loop over
// the slots, which the compiler turns into vector operations. Each slot sees
// exactly the operations of dct<32>.
constexpr int kLanes = 24;  // 18 time slots, rounded up to whole vectors

// Normal builds inline every level (into the AVX2 clone too). Sanitizer
// builds keep them separate: inlined all together, their scratch arrays make
// the instrumented file take minutes to compile.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KMPEG_LANES_INLINE __attribute__((noinline))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KMPEG_LANES_INLINE __attribute__((noinline))
#endif
#endif
#if !defined(KMPEG_LANES_INLINE)
#define KMPEG_LANES_INLINE __attribute__((always_inline)) inline
#endif

template <int N>
KMPEG_LANES_INLINE void dctLanes(const float (*in)[kLanes], float (*out)[kLanes], const float* c) {
    alignas(32) float a[N / 2][kLanes], b[N / 2][kLanes], A[N / 2][kLanes], B[N / 2][kLanes];
    for (int k = 0; k < N / 2; ++k)
        for (int l = 0; l < kLanes; ++l) {
            a[k][l] = in[k][l] + in[N - 1 - k][l];
            b[k][l] = (in[k][l] - in[N - 1 - k][l]) * c[k];
        }
    dctLanes<N / 2>(a, A, c + N / 2);
    dctLanes<N / 2>(b, B, c + N / 2);
    for (int m = 0; m < N / 2 - 1; ++m)
        for (int l = 0; l < kLanes; ++l) {
            out[2 * m][l] = A[m][l];
            out[2 * m + 1][l] = B[m][l] + B[m + 1][l];
        }
    for (int l = 0; l < kLanes; ++l) {
        out[N - 2][l] = A[N / 2 - 1][l];
        out[N - 1][l] = B[N / 2 - 1][l];
    }
}

template <>
inline void dctLanes<1>(const float (*in)[kLanes], float (*out)[kLanes], const float*) {
    for (int l = 0; l < kLanes; ++l) out[0][l] = in[0][l];
}

// A granule: 18 time slots of 32 subband samples (samples[32 ts + sb]).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
KMPEG_CLONES_AVX2
#endif
void synthesizeSlots(float (*v)[512], const float* samples, int& position, float outputScale, int16_t (*out)[32]) {
    alignas(32) float in[32][kLanes];
    alignas(32) float x[32][kLanes];
    for (int ts = 0; ts < 18; ++ts)
        for (int sb = 0; sb < 32; ++sb) in[sb][ts] = samples[32 * ts + sb];
    for (int sb = 0; sb < 32; ++sb)
        for (int ts = 18; ts < kLanes; ++ts) in[sb][ts] = 0.0f;
    dctLanes<32>(in, x, kmpeg::tables().dctConstant);
    for (int ts = 0; ts < 18; ++ts) {
        float slot[32];
        for (int m = 0; m < 32; ++m) slot[m] = x[m][ts];
        position = (position + 1) & 15;
        windowSlot(v, slot, position, outputScale, out[ts]);
    }
}

}  // namespace

void KSynthesisFilter::run(int16_t* out32) {
    m_position = (m_position + 1) & 15;
    synthesizeSlot(m_v, m_input, m_position, m_scale, out32);
}

void KSynthesisFilter::synthesize(KPcmBuffer& out) {
    int16_t samples[32];
    run(samples);
    out.put32(m_channel, samples);
}

void KSynthesisFilter::synthesize(int16_t* out32) { run(out32); }

void KSynthesisFilter::synthesizeGranule(const float* samples, int16_t* out576) {
    synthesizeSlots(m_v, samples, m_position, m_scale, reinterpret_cast<int16_t(*)[32]>(out576));
}

void KSynthesisFilter::synthesizeGranule(const float* samples, KPcmBuffer& out) {
    int16_t pcm[18][32];
    synthesizeSlots(m_v, samples, m_position, m_scale, pcm);
    for (int ts = 0; ts < 18; ++ts) out.put32(m_channel, pcm[ts]);
}

int16_t KSynthesisFilter::toPcm(float scaledSum) { return roundClip(scaledSum); }
