// Polyphase synthesis: a 32-point DCT into the V values, then 16 windowed
// products per output sample.
//
// For a time slot t with subband samples S, the standard's 64 values
// V[i] = sum S[k] cos((16 + i)(2k + 1) pi / 64) follow from the DCT
// X[m] = sum S[k] cos(m (2k + 1) pi / 64) by symmetry. An output sample j sums,
// for i = 0..7, V of slot t-2i at j times D[64i + j] and V of slot t-2i-1 at
// 32 + j times D[64i + 32 + j]. Every V value is one X value, negated or not
// (or zero): V[j] = X[16 + j] for j < 16, V[16] = 0, V[j] = -X[48 - j] above,
// V[32 + j] = -X[16 - j] up to j = 16 and -X[j - 16] above. So the filter keeps
// the X values themselves, one row per X index with the slots side by side,
// and folds the signs into a copy of the window: x * -d is exactly -x * d, so
// every product and every sum is the one the V form computes, in the same
// order. With the slots side by side, one vector operation serves the same
// output sample of consecutive slots: the DCT writes its rows straight into
// the history, and no value is moved between the DCT and the window.
#include "kmpeg/ksynthesisfilter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kmpeg/kpcmbuffer.h"
#include "kmpeg/kvectorloops.h"
#include "layer3_tables.h"
#include "vector_choice.h"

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

// Lee's DCT as above, on kLanes time slots at once: every step is a loop over
// the slots, which the compiler turns into vector operations. Each slot sees
// exactly the operations of dct<32>.
constexpr int kLanes = 20;  // 18 time slots, rounded up to vectors of 8, 8 and 4

// Output row r is kLanes floats at out + r * kPitch, so that the last step can
// write straight into the filter's history, and each level writes its even
// outputs (the DCT of the sums, unchanged) straight into its caller's rows.
template <int N, int kPitch>
KMPEG_LANES_INLINE void dctLanes(const float (*in)[kLanes], float* out, const float* c) {
    if constexpr (N == 2) {
        // dct<1> passes its value on: the sum and the scaled difference are
        // the outputs themselves.
        for (int l = 0; l < kLanes; ++l) {
            out[l] = in[0][l] + in[1][l];
            out[kPitch + l] = (in[0][l] - in[1][l]) * c[0];
        }
    } else {
        alignas(32) float a[N / 2][kLanes], b[N / 2][kLanes], B[N / 2][kLanes];
        for (int k = 0; k < N / 2; ++k)
            for (int l = 0; l < kLanes; ++l) {
                a[k][l] = in[k][l] + in[N - 1 - k][l];
                b[k][l] = (in[k][l] - in[N - 1 - k][l]) * c[k];
            }
        dctLanes<N / 2, 2 * kPitch>(a, out, c + N / 2);  // out[2m] = A[m]
        dctLanes<N / 2, kLanes>(b, &B[0][0], c + N / 2);
        for (int m = 0; m < N / 2 - 1; ++m)
            for (int l = 0; l < kLanes; ++l) out[(2 * m + 1) * kPitch + l] = B[m][l] + B[m + 1][l];
        for (int l = 0; l < kLanes; ++l) out[(N - 1) * kPitch + l] = B[N / 2 - 1][l];
    }
}

}  // namespace

KSynthesisFilter::KSynthesisFilter(int channel, float scale) : m_channel(channel), m_scale(scale) {
    kmpeg::tables();
    reset();
}

void KSynthesisFilter::reset() {
    std::memset(m_history, 0, sizeof m_history);
    std::memset(m_input, 0, sizeof m_input);
}

namespace {

constexpr int kRows = KSynthesisFilter::kHistoryRows;
constexpr int kColumns = KSynthesisFilter::kHistoryColumns;
constexpr int kOld = KSynthesisFilter::kHistorySlots;  // slots kept from earlier calls
static_assert(kOld + kLanes <= kColumns, "a granule's DCT rows fit beside the kept slots");

// Vectors of 8 and 4 floats (vectors of 8 only in the AVX2 version). The
// unaligned variants load and store at any float boundary.
typedef float Floats8 __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef float UnalignedFloats8 __attribute__((vector_size(32), aligned(4), may_alias));
typedef float UnalignedFloats4 __attribute__((vector_size(16), aligned(4), may_alias));

#define KMPEG_LOAD8(p) (*reinterpret_cast<const UnalignedFloats8*>(p))
#define KMPEG_LOAD4(p) (*reinterpret_cast<const UnalignedFloats4*>(p))

// The window with the signs of the V values folded in, for output sample j:
// the first product reads X row firstRow[j] of slot t-2i and multiplies by
// first[i][j], the second reads row secondRow[j] of slot t-2i-1 and multiplies
// by second[i][j]. V[16] is zero: its product reads row 0 with a zero factor
// (the sum then differs at most in the sign of a zero, which rounds alike).
struct FoldedWindow {
    float first[8][32];
    float second[8][32];
    int firstRow[32];
    int secondRow[32];

    FoldedWindow() {
        const float* d = kmpeg::tables().synthesisWindow;
        for (int j = 0; j < 32; ++j) {
            float firstSign = 1.0f;
            float secondSign = -1.0f;
            if (j < 16) {
                firstRow[j] = 16 + j;
            } else if (j == 16) {
                firstRow[j] = 0;
                firstSign = 0.0f;
            } else {
                firstRow[j] = 48 - j;
                firstSign = -1.0f;
            }
            // Samples j and 32 - j (0 < j < 16) read the same two rows.
            secondRow[j] = j <= 16 ? 16 - j : j - 16;
            for (int i = 0; i < 8; ++i) {
                first[i][j] = firstSign * d[64 * i + j];
                second[i][j] = secondSign * d[64 * i + 32 + j];
            }
        }
    }
};

const FoldedWindow& foldedWindow() {
    static const FoldedWindow window;
    return window;
}

typedef int32_t Ints8 __attribute__((vector_size(32)));
typedef int32_t Ints4 __attribute__((vector_size(16)));
typedef int32_t UnalignedInts8 __attribute__((vector_size(32), aligned(4), may_alias));
typedef int32_t UnalignedInts4 __attribute__((vector_size(16), aligned(4), may_alias));

// roundClip() on a vector of scaled sums (Floats8 with Ints8, or Floats4 with
// Ints4) up to its clipping: the same clamp, truncation and look at the exact
// remainder in every lane. transposeSlots() clips as it packs to 16 bits.
template <typename F, typename I, typename U>
KMPEG_LANES_INLINE void roundLanes(const F& sum, int32_t* out) {
    F s = sum < -40000.0f ? -40000.0f : sum;
    s = s > 40000.0f ? 40000.0f : s;
    I i = __builtin_convertvector(s, I);
    const F remainder = s - __builtin_convertvector(i, F);
    i -= remainder >= 0.5f;  // a true comparison is -1 in every bit
    i += remainder <= -0.5f;
    *reinterpret_cast<U*>(out) = i;
}

// rows[j][ts] (32 samples j of 24 slots, rounded) to out[ts][j] for ts <
// count, clipped to 16 bits.
inline void transposeSlots(const int32_t (*rows)[24], int count, int16_t (*out)[32]) {
#if defined(__SSE2__)
    for (int t0 = 0; t0 < count; t0 += 8)
        for (int j0 = 0; j0 < 32; j0 += 8) {
            __m128i r[8];
            for (int k = 0; k < 8; ++k) {
                const __m128i* row = reinterpret_cast<const __m128i*>(rows[j0 + k] + t0);
                r[k] = _mm_packs_epi32(_mm_load_si128(row), _mm_load_si128(row + 1));  // saturates: the clipping
            }
            const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
            const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
            const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
            const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
            const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
            const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
            const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
            const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
            const __m128i c[8] = {_mm_unpacklo_epi64(b0, b4), _mm_unpackhi_epi64(b0, b4), _mm_unpacklo_epi64(b1, b5),
                                  _mm_unpackhi_epi64(b1, b5), _mm_unpacklo_epi64(b2, b6), _mm_unpackhi_epi64(b2, b6),
                                  _mm_unpacklo_epi64(b3, b7), _mm_unpackhi_epi64(b3, b7)};
            for (int k = 0; k < 8 && t0 + k < count; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[t0 + k] + j0), c[k]);
        }
#else
    for (int ts = 0; ts < count; ++ts)
        for (int j = 0; j < 32; ++j) {
            const int32_t i = rows[j][ts];
            out[ts][j] = int16_t(i > 32767 ? 32767 : i < -32768 ? -32768 : i);
        }
#endif
}

// The windowed sums of output samples ja and jb for the newest slots, rounded
// into rows[ja] and rows[jb]. Their sums are independent chains, which keeps
// the adders busy while each chain waits for its previous add. kShared: both
// read the same two history rows (samples j and 32 - j do), which are loaded
// once for both.
template <bool kWide, bool kShared>
KMPEG_LANES_INLINE void windowPair(const FoldedWindow& w, const float (*history)[kColumns], int ja, int jb,
                                   float outputScale, int32_t (*rows)[24]) {
    const int js[2] = {ja, jb};
    if constexpr (kWide) {
        // Slots 0-7, 8-15 and 16-19 (a granule's 18 and two spare).
        Floats8 sum0[2] = {}, sum1[2] = {};
        Floats4 sum2[2] = {};
        for (int i = 0; i < 8; ++i) {
            const float* p = history[w.firstRow[ja]] + kOld - 2 * i;
            const float* q = history[w.secondRow[ja]] + kOld - 1 - 2 * i;
            Floats8 p0 = KMPEG_LOAD8(p), p1 = KMPEG_LOAD8(p + 8), q0 = KMPEG_LOAD8(q), q1 = KMPEG_LOAD8(q + 8);
            Floats4 p2 = KMPEG_LOAD4(p + 16), q2 = KMPEG_LOAD4(q + 16);
            for (int k = 0; k < 2; ++k) {
                if (!kShared && k == 1) {
                    p = history[w.firstRow[jb]] + kOld - 2 * i;
                    q = history[w.secondRow[jb]] + kOld - 1 - 2 * i;
                    p0 = KMPEG_LOAD8(p), p1 = KMPEG_LOAD8(p + 8), q0 = KMPEG_LOAD8(q), q1 = KMPEG_LOAD8(q + 8);
                    p2 = KMPEG_LOAD4(p + 16), q2 = KMPEG_LOAD4(q + 16);
                }
                const float f0 = w.first[i][js[k]], f1 = w.second[i][js[k]];
                sum0[k] += p0 * f0 + q0 * f1;
                sum1[k] += p1 * f0 + q1 * f1;
                sum2[k] += p2 * f0 + q2 * f1;
            }
        }
        for (int k = 0; k < 2; ++k) {
            roundLanes<Floats8, Ints8, UnalignedInts8>(sum0[k] * outputScale, rows[js[k]]);
            roundLanes<Floats8, Ints8, UnalignedInts8>(sum1[k] * outputScale, rows[js[k]] + 8);
            roundLanes<Floats4, Ints4, UnalignedInts4>(sum2[k] * outputScale, rows[js[k]] + 16);
        }
    } else {
        // The same slots in five vectors of 4.
        Floats4 sum[2][5] = {};
        for (int i = 0; i < 8; ++i) {
            Floats4 pv[5], qv[5];
            for (int k = 0; k < 2; ++k) {
                if (k == 0 || !kShared) {
                    const float* p = history[w.firstRow[js[k]]] + kOld - 2 * i;
                    const float* q = history[w.secondRow[js[k]]] + kOld - 1 - 2 * i;
                    for (int v = 0; v < 5; ++v) {
                        pv[v] = KMPEG_LOAD4(p + 4 * v);
                        qv[v] = KMPEG_LOAD4(q + 4 * v);
                    }
                }
                const float f0 = w.first[i][js[k]], f1 = w.second[i][js[k]];
                const Floats4 d0 = {f0, f0, f0, f0}, d1 = {f1, f1, f1, f1};
                for (int v = 0; v < 5; ++v) sum[k][v] += pv[v] * d0 + qv[v] * d1;
            }
        }
        for (int k = 0; k < 2; ++k)
            for (int v = 0; v < 5; ++v)
                roundLanes<Floats4, Ints4, UnalignedInts4>(sum[k][v] * outputScale, rows[js[k]] + 4 * v);
    }
}

// The windowed sums of the `count` newest slots (columns kOld .. kOld+count-1
// of the history), rounded to 16 bits: out[slot][j]. The loops over the slots
// are what the compiler turns into vector operations; each slot's sum is
// formed exactly as one slot's on its own, and rounded in its lane.
template <bool kWide>
KMPEG_LANES_INLINE void windowSlots(const float (*history)[kColumns], int count, float outputScale,
                                    int16_t (*out)[32]) {
    const FoldedWindow& w = foldedWindow();
    alignas(16) int32_t rounded[32][24];
    // Samples 0 and 16 read rows of their own; j and 32 - j share theirs.
    windowPair<kWide, false>(w, history, 0, 16, outputScale, rounded);
    for (int j = 1; j < 16; ++j) windowPair<kWide, true>(w, history, j, 32 - j, outputScale, rounded);
    transposeSlots(rounded, count, out);
}

// Moves the newest kOld slots to the front after `count` new ones were added.
inline void keepNewest(float (*history)[kColumns], int count) {
    if (count >= kOld) {
        // Apart: a copy of known size, which the compiler writes inline.
        for (int r = 0; r < kRows; ++r) std::memcpy(history[r], history[r] + count, sizeof(float) * kOld);
        return;
    }
    for (int r = 0; r < kRows; ++r) std::memmove(history[r], history[r] + count, sizeof(float) * kOld);
}

// One time slot.
void synthesizeSlot(float (*history)[kColumns], const float* input, float outputScale, int16_t* out32) {
    // Inputs are bounded (dequantised values stay below about 1e9 whatever the
    // stream says), so the sums stay finite and the rounding clips them.
    float x[32];
    dct<32>(input, x, kmpeg::tables().dctConstant);
    for (int m = 0; m < 32; ++m) history[m][kOld] = x[m];
    windowSlots<false>(history, 1, outputScale, reinterpret_cast<int16_t(*)[32]>(out32));
    keepNewest(history, 1);
}

// A granule: 18 time slots of 32 subband samples (samples[32 ts + sb]).
// kWide: the window in vectors of 8, for processors that have them; the base
// build splits such vectors slowly, so it uses vectors of 4.
template <bool kWide>
KMPEG_LANES_INLINE void synthesizeSlots(float (*history)[kColumns], const float* samples, float outputScale,
                                        int16_t (*out)[32]) {
    alignas(32) float in[32][kLanes];
#if defined(__SSE2__)
    // Slots to lanes in blocks of 4 x 4; slots 18 and up are zero.
    for (int ts = 0; ts < kLanes; ts += 4)
        for (int sb = 0; sb < 32; sb += 4) {
            __m128 r[4];
            for (int q = 0; q < 4; ++q)
                r[q] = ts + q < 18 ? _mm_loadu_ps(samples + 32 * (ts + q) + sb) : _mm_setzero_ps();
            _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
            for (int q = 0; q < 4; ++q) _mm_store_ps(in[sb + q] + ts, r[q]);
        }
#else
    for (int ts = 0; ts < 18; ++ts)
        for (int sb = 0; sb < 32; ++sb) in[sb][ts] = samples[32 * ts + sb];
    for (int sb = 0; sb < 32; ++sb)
        for (int ts = 18; ts < kLanes; ++ts) in[sb][ts] = 0.0f;
#endif
    dctLanes<32, kColumns>(in, &history[0][kOld], kmpeg::tables().dctConstant);
    windowSlots<kWide>(history, 18, outputScale, out);
    keepNewest(history, 18);
}

void synthesizeSlotsBase(float (*history)[kColumns], const float* samples, float outputScale, int16_t (*out)[32]) {
    synthesizeSlots<false>(history, samples, outputScale, out);
}

#if defined(KMPEG_AVX2_BUILDS)
// For processors with AVX2 (see vector_choice.h).
KMPEG_AVX2 void synthesizeSlotsAvx2(float (*history)[kColumns], const float* samples, float outputScale,
                                    int16_t (*out)[32]) {
    synthesizeSlots<true>(history, samples, outputScale, out);
}

using GranuleFunction = void (*)(float (*)[kColumns], const float*, float, int16_t (*)[32]);

GranuleFunction granuleFunction() { return kmpeg::hasAvx2() ? synthesizeSlotsAvx2 : synthesizeSlotsBase; }
#else
inline auto granuleFunction() { return synthesizeSlotsBase; }
#endif

}  // namespace

void KSynthesisFilter::run(int16_t* out32) { synthesizeSlot(m_history, m_input, m_scale, out32); }

void KSynthesisFilter::synthesize(KPcmBuffer& out) {
    int16_t samples[32];
    run(samples);
    out.put32(m_channel, samples);
}

void KSynthesisFilter::synthesize(int16_t* out32) { run(out32); }

void KSynthesisFilter::synthesizeGranule(const float* samples, int16_t* out576) {
    granuleFunction()(m_history, samples, m_scale, reinterpret_cast<int16_t(*)[32]>(out576));
}

void KSynthesisFilter::synthesizeGranule(const float* samples, KPcmBuffer& out) {
    int16_t pcm[18][32];
    granuleFunction()(m_history, samples, m_scale, pcm);
    for (int ts = 0; ts < 18; ++ts) out.put32(m_channel, pcm[ts]);
}

int16_t KSynthesisFilter::toPcm(float scaledSum) { return roundClip(scaledSum); }

bool kmpegUseAvx2Loops(bool allowed) {
#if defined(KMPEG_AVX2_BUILDS)
    kmpeg::g_avx2Allowed.store(allowed, std::memory_order_relaxed);
    return kmpeg::hasAvx2();
#else
    (void)allowed;
    return false;
#endif
}
