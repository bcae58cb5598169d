// Layer III hybrid filter: short-block reordering, alias reduction, IMDCT with
// windows and overlap, frequency inversion; then the polyphase synthesis of the
// granule's 18 time slots.
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "kmpeg/klayer3decoder.h"
#include "kmpeg/ksynthesisfilter.h"
#include "layer3_tables.h"
#include "vector_choice.h"

using kmpeg::Layer3Tables;

namespace {

// 36-point IMDCT of 18 values, windowed, added to the overlap; the second half
// becomes the new overlap. The symmetries x[17-i] = -x[i] and x[53-i] = x[i]
// leave 18 outputs to compute.
inline void imdctLong(const Layer3Tables& t, const float* in, const float* window, float* out, float* overlap) {
    float y[18] = {};
    for (int k = 0; k < 18; ++k) {
        const float v = in[k];
        const float* m = t.imdct36[k];
        for (int r = 0; r < 18; ++r) y[r] += m[r] * v;
    }
    float x[36];
    for (int i = 0; i < 9; ++i) {
        x[i] = y[i];
        x[17 - i] = -y[i];
        x[18 + i] = y[9 + i];
        x[35 - i] = y[9 + i];
    }
    for (int i = 0; i < 18; ++i) {
        out[i] = x[i] * window[i] + overlap[i];
        overlap[i] = x[18 + i] * window[18 + i];
    }
}

// Four lanes in double precision: the fast transform below loses a little
// more to rounding than the direct sums do, and in float that would show in
// the 16-bit output.
typedef double Lanes4 __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));

// A 9-point DCT-II, A[m] = sum over k of a[k] cos(m (2k+1) pi / 18). Lines k
// and 8 - k meet the same cosines, with the sign (-1)^m.
__attribute__((always_inline)) inline void dct9(const Layer3Tables& t, const Lanes4* a, Lanes4* A) {
    Lanes4 s[4], d[4];
    for (int k = 0; k < 4; ++k) {
        s[k] = a[k] + a[8 - k];
        d[k] = a[k] - a[8 - k];
    }
    A[0] = s[0] + s[1] + s[2] + s[3] + a[4];
#pragma GCC unroll 8
    for (int m = 1; m < 9; ++m) {
        const Lanes4* v = (m & 1) ? d : s;
        const double* c = t.dct9[m];
        // Line 4 meets cos(m pi / 2): 0 for odd m, then -1 and 1 by turns.
        Lanes4 acc = v[0] * c[0];
        if (!(m & 1)) acc = (m & 2) ? acc - a[4] : acc + a[4];
        for (int k = 1; k < 4; ++k) acc += v[k] * c[k];
        A[m] = acc;
    }
}

// The 36-point IMDCT of four subbands (lanes first..first+3 of in[k][lane]),
// in the 18 rows that the symmetries leave (see imdctLong). The outputs are
// those of an 18-point DCT-IV, z[n] = sum X[k] cos((n + 1/2)(k + 1/2) pi / 18):
// row r < 9 is z[9 + r], row 9 + r is -z[8 - r]. The DCT-IV comes from the
// DCT-II w of X[k] 2 cos((2k+1) pi / 72) by z[0] = w[0] / 2 and
// z[n] = w[n] - z[n-1]; the DCT-II of 18 from two of 9 (even outputs from the
// sums of mirrored lines, odd ones from their scaled differences).
__attribute__((always_inline)) inline void imdct36Lanes(const Layer3Tables& t, const float (*in)[32], float (*y)[32],
                                                        int first) {
    Lanes4 a[9], b[9], A[9], B[9];
    for (int k = 0; k < 9; ++k) {
        Floats4 f0, f1;
        std::memcpy(&f0, &in[k][first], sizeof f0);
        std::memcpy(&f1, &in[17 - k][first], sizeof f1);
        const Lanes4 u0 = __builtin_convertvector(f0, Lanes4) * t.imdctPre[k];
        const Lanes4 u1 = __builtin_convertvector(f1, Lanes4) * t.imdctPre[17 - k];
        a[k] = u0 + u1;
        b[k] = (u0 - u1) * t.imdctOdd[k];
    }
    dct9(t, a, A);
    dct9(t, b, B);
    auto store = [&](int row, const Lanes4& v) {
        const Floats4 f = __builtin_convertvector(v, Floats4);
        std::memcpy(&y[row][first], &f, sizeof f);
    };
    Lanes4 z = A[0] * 0.5;
    store(17, -z);
#pragma GCC unroll 17
    for (int n = 1; n < 18; ++n) {
        const Lanes4 w = (n & 1) ? (n < 17 ? B[n / 2] + B[n / 2 + 1] : B[8]) : A[n / 2];
        z = w - z;
        if (n < 9)
            store(17 - n, -z);
        else
            store(n - 9, z);
    }
}

// Three 12-point IMDCTs of the interleaved windows (in[3k + w]), windowed and
// placed at 6 + 6w within the 36 outputs.
inline void imdctShort(const Layer3Tables& t, const float* in, float* out, float* overlap) {
    float z[36] = {};
    const float* win = t.window[2];
    for (int w = 0; w < 3; ++w) {
        float y[6] = {};
        for (int k = 0; k < 6; ++k) {
            const float v = in[3 * k + w];
            for (int r = 0; r < 6; ++r) y[r] += t.imdct12[k][r] * v;
        }
        // x[5-i] = -x[i], x[17-i] = x[i] for the 12-point transform.
        float x[12];
        for (int i = 0; i < 3; ++i) {
            x[i] = y[i];
            x[5 - i] = -y[i];
            x[6 + i] = y[3 + i];
            x[11 - i] = y[3 + i];
        }
        for (int i = 0; i < 12; ++i) z[6 + 6 * w + i] += x[i] * win[i];
    }
    for (int i = 0; i < 18; ++i) {
        out[i] = z[i] + overlap[i];
        overlap[i] = z[18 + i];
    }
}

// in[k][sb] = line k of subband sb for sb < lanes, zero from subband
// `subbands` on: four subbands at a time in 4 x 4 transposes.
inline void transposeLines(const float* xr, int subbands, int lanes, float (*in)[32]) {
    alignas(16) static const float zeros[18] = {};
    for (int sb = 0; sb < lanes; sb += 4) {
        const float* rows[4];
        for (int q = 0; q < 4; ++q) rows[q] = sb + q < subbands ? xr + 18 * (sb + q) : zeros;
#if defined(__SSE2__)
        // Lines 0-15 in four blocks, then 14-17 (14 and 15 again, alike).
        static const int firsts[5] = {0, 4, 8, 12, 14};
        for (int k : firsts) {
            __m128 r0 = _mm_loadu_ps(rows[0] + k), r1 = _mm_loadu_ps(rows[1] + k);
            __m128 r2 = _mm_loadu_ps(rows[2] + k), r3 = _mm_loadu_ps(rows[3] + k);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(&in[k][sb], r0);
            _mm_storeu_ps(&in[k + 1][sb], r1);
            _mm_storeu_ps(&in[k + 2][sb], r2);
            _mm_storeu_ps(&in[k + 3][sb], r3);
        }
#else
        for (int q = 0; q < 4; ++q)
            for (int k = 0; k < 18; ++k) in[k][sb + q] = rows[q][k];
#endif
    }
}

// IMDCT of every subband with its window and overlap, frequency inversion, and
// the output in time-slot order for the synthesis (hybridOut[32 ts + sb]). The
// overlap is kept in the same order. Built for AVX2 as well (vector_choice.h).
KMPEG_LANES_INLINE void transformSubbandsBody(const Layer3Tables& t, const float* xr, float* overlap, int subbands,
                                              bool windowSwitching, bool mixedBlock, int blockType, float* hybridOut) {
    const bool sameType = blockType != 2 && !(windowSwitching && mixedBlock && blockType != 0);
    if (sameType) {
        // All subbands at once: y[r][sb] = sum over k of imdct36[k][r] x[sb][k].
        alignas(32) float in[18][32];
        alignas(32) float y[18][32];
        // Blocks of eight subbands past the last nonzero one give zeros.
        const int lanes = 8 * ((subbands + 7) / 8);
        transposeLines(xr, subbands, lanes, in);
        for (int sbb = 0; sbb < lanes; sbb += 4) imdct36Lanes(t, in, y, sbb);
        const float* window = t.window[blockType];
        for (int ts = 0; ts < 18; ++ts) {
            // x[ts] and x[18 + ts] from the symmetries of the 36 outputs.
            const float* first = ts < 9 ? y[ts] : y[17 - ts];
            const float firstSign = ts < 9 ? 1.0f : -1.0f;
            const float* second = ts < 9 ? y[9 + ts] : y[9 + 17 - ts];
            const float w0 = window[ts] * firstSign, w1 = window[18 + ts];
            float* ov = overlap + 32 * ts;
            float* out = hybridOut + 32 * ts;
            for (int sb = 0; sb < lanes; ++sb) {
                // Frequency inversion: odd samples of odd subbands change sign.
                const float sign = ((ts & sb) & 1) ? -1.0f : 1.0f;
                out[sb] = (first[sb] * w0 + ov[sb]) * sign;
                ov[sb] = second[sb] * w1;
            }
            // Zero input: the output is the overlap alone (the products of
            // zeros change at most the sign of a zero, which rounds alike).
            for (int sb = lanes; sb < 32; ++sb) {
                const float sign = ((ts & sb) & 1) ? -1.0f : 1.0f;
                out[sb] = ov[sb] * sign;
                ov[sb] = 0.0f;
            }
        }
        return;
    }
    if (blockType == 2 && !(windowSwitching && mixedBlock)) {
        // Short blocks in every subband: the three 12-point IMDCTs of
        // imdctShort for all subbands at once, each lane doing its operations.
        const int lanes = 8 * ((subbands + 7) / 8);
        alignas(32) float in[18][32];
        alignas(32) float z[36][32];
        transposeLines(xr, subbands, lanes, in);
        for (int r = 0; r < 36; ++r)
            for (int sb = 0; sb < lanes; ++sb) z[r][sb] = 0.0f;
        const float* win = t.window[2];
        for (int w = 0; w < 3; ++w) {
            alignas(32) float y[6][32];
            for (int r = 0; r < 6; ++r)
                for (int sb = 0; sb < lanes; ++sb) y[r][sb] = 0.0f;
            for (int k = 0; k < 6; ++k)
                for (int r = 0; r < 6; ++r) {
                    const float c = t.imdct12[k][r];
                    for (int sb = 0; sb < lanes; ++sb) y[r][sb] += c * in[3 * k + w][sb];
                }
            // x[5-i] = -x[i], x[17-i] = x[i] for the 12-point transform.
            for (int i = 0; i < 12; ++i) {
                const float* src = i < 3 ? y[i] : i < 6 ? y[5 - i] : i < 9 ? y[i - 3] : y[14 - i];
                const float sign = (i >= 3 && i < 6) ? -1.0f : 1.0f;
                float* dst = z[6 + 6 * w + i];
                for (int sb = 0; sb < lanes; ++sb) dst[sb] += (src[sb] * sign) * win[i];
            }
        }
        for (int i = 0; i < 18; ++i) {
            float* ov = overlap + 32 * i;
            float* out = hybridOut + 32 * i;
            for (int sb = 0; sb < 32; ++sb) {
                // Frequency inversion: odd samples of odd subbands change sign.
                const float sign = ((i & sb) & 1) ? -1.0f : 1.0f;
                if (sb < subbands) {
                    out[sb] = (z[i][sb] + ov[sb]) * sign;
                    ov[sb] = z[18 + i][sb];
                } else {
                    // Zero input: the output is the overlap alone.
                    out[sb] = ov[sb] * sign;
                    ov[sb] = 0.0f;
                }
            }
        }
        return;
    }
    float out[18], ov[18];
    for (int sb = 0; sb < 32; ++sb) {
        for (int i = 0; i < 18; ++i) ov[i] = overlap[32 * i + sb];
        if (sb >= subbands) {
            // Zero input: the output is the overlap alone.
            for (int i = 0; i < 18; ++i) {
                out[i] = ov[i];
                ov[i] = 0.0f;
            }
        } else {
            const int type = (windowSwitching && mixedBlock && sb < 2) ? 0 : blockType;
            if (type == 2)
                imdctShort(t, xr + 18 * sb, out, ov);
            else
                imdctLong(t, xr + 18 * sb, t.window[type], out, ov);
        }
        if (sb & 1)
            for (int i = 1; i < 18; i += 2) out[i] = -out[i];
        for (int i = 0; i < 18; ++i) {
            overlap[32 * i + sb] = ov[i];
            hybridOut[32 * i + sb] = out[i];
        }
    }
}

void transformSubbandsBase(const Layer3Tables& t, const float* xr, float* overlap, int subbands, bool windowSwitching,
                           bool mixedBlock, int blockType, float* hybridOut) {
    transformSubbandsBody(t, xr, overlap, subbands, windowSwitching, mixedBlock, blockType, hybridOut);
}

#if defined(KMPEG_AVX2_BUILDS)
KMPEG_AVX2 void transformSubbandsAvx2(const Layer3Tables& t, const float* xr, float* overlap, int subbands,
                                      bool windowSwitching, bool mixedBlock, int blockType, float* hybridOut) {
    transformSubbandsBody(t, xr, overlap, subbands, windowSwitching, mixedBlock, blockType, hybridOut);
}
#endif

void transformSubbands(const Layer3Tables& t, const float* xr, float* overlap, int subbands, bool windowSwitching,
                       bool mixedBlock, int blockType, float* hybridOut) {
#if defined(KMPEG_AVX2_BUILDS)
    if (kmpeg::hasAvx2())
        return transformSubbandsAvx2(t, xr, overlap, subbands, windowSwitching, mixedBlock, blockType, hybridOut);
#endif
    transformSubbandsBase(t, xr, overlap, subbands, windowSwitching, mixedBlock, blockType, hybridOut);
}

}  // namespace

void KLayer3Decoder::hybrid(const Granule& g, int ch, float* xr, int nonzero) {
    const Layer3Tables& t = kmpeg::tables();
    const bool shortBlocks = g.windowSwitching && g.blockType == 2;

    if (shortBlocks) {
        // Reorder from band/window/line to subband order with the three windows
        // interleaved (in[3k + w]).
        const int* sfbS = t.sfbShort[m_sfbRow];
        alignas(32) float tmp[576];
        const int first = g.mixedBlock ? 3 : 0;
        std::memcpy(tmp, xr, sizeof(float) * 576);
        for (int sfb = first; sfb < 13; ++sfb) {
            const int width = sfbS[sfb + 1] - sfbS[sfb];
            const int base = 3 * sfbS[sfb];
            for (int w = 0; w < 3; ++w)
                for (int f = 0; f < width; ++f) xr[base + 3 * f + w] = tmp[base + w * width + f];
        }
        if (nonzero > 0) nonzero = 576;  // lines move across the granule
    }

    // Subbands holding nonzero lines; alias reduction reaches one subband further.
    int subbands = (nonzero + 17) / 18;
    if (!shortBlocks || g.mixedBlock) {
        // Boundary sb lies between subbands sb - 1 and sb; mixed blocks have only
        // the one between their two long subbands.
        int last = shortBlocks ? 1 : 31;
        if (last > subbands) last = subbands;
        for (int sb = 1; sb <= last; ++sb) {
            float* lo = xr + 18 * sb - 1;
            float* hi = xr + 18 * sb;
            for (int i = 0; i < 8; ++i) {
                const float a = lo[-i], b = hi[i];
                lo[-i] = a * t.antialiasCs[i] - b * t.antialiasCa[i];
                hi[i] = b * t.antialiasCs[i] + a * t.antialiasCa[i];
            }
        }
        if (subbands > 0 && subbands < 32) ++subbands;
    }

    transformSubbands(t, xr, m_overlap[ch], subbands, g.windowSwitching != 0, g.mixedBlock != 0, g.blockType,
                      m_hybridOut);
}

void KLayer3Decoder::synthesise(KSynthesisFilter* filter, int16_t* pcm) { filter->synthesizeGranule(m_hybridOut, pcm); }
