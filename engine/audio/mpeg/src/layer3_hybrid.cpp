// Layer III hybrid filter: short-block reordering, alias reduction, IMDCT with
// windows and overlap, frequency inversion; then the polyphase synthesis of the
// granule's 18 time slots.
#include <cstring>

#include "kmpeg/klayer3decoder.h"
#include "kmpeg/ksynthesisfilter.h"
#include "layer3_tables.h"

using kmpeg::Layer3Tables;

namespace {

// 36-point IMDCT of 18 values, windowed, added to the overlap; the second half
// becomes the new overlap. The symmetries x[17-i] = -x[i] and x[53-i] = x[i]
// leave 18 outputs to compute.
inline void imdctLong(const Layer3Tables& t, const float* in, const float* window, float* out,
                      float* overlap) {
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

// IMDCT of every subband with its window and overlap, frequency inversion, and
// the output in time-slot order for the synthesis (hybridOut[32 ts + sb]). The
// overlap is kept in the same order. Built for AVX2 as well; both builds do the
// same operations in the same order.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void transformSubbands(const Layer3Tables& t, const float* xr, float* overlap, int subbands, bool windowSwitching,
                       bool mixedBlock, int blockType, float* hybridOut) {
    const bool sameType = blockType != 2 && !(windowSwitching && mixedBlock && blockType != 0);
    if (sameType) {
        // All subbands at once: y[r][sb] = sum over k of imdct36[k][r] x[sb][k].
        alignas(32) float in[18][32];
        alignas(32) float y[18][32];
        // Blocks of eight subbands past the last nonzero one give zeros.
        const int blocks = (subbands + 7) / 8;
        for (int sb = 0; sb < 8 * blocks; ++sb)
            for (int k = 0; k < 18; ++k) in[k][sb] = sb < subbands ? xr[18 * sb + k] : 0.0f;
        for (int r = 0; r < 18; ++r)
            for (int sb = 8 * blocks; sb < 32; ++sb) y[r][sb] = 0.0f;
        for (int r = 0; r < 18; ++r)
            for (int sbb = 0; sbb < 8 * blocks; sbb += 8) {   // eight subbands in registers
                float acc[8] = {};
                for (int k = 0; k < 18; ++k) {
                    const float m = t.imdct36[k][r];
                    for (int j = 0; j < 8; ++j) acc[j] += m * in[k][sbb + j];
                }
                for (int j = 0; j < 8; ++j) y[r][sbb + j] = acc[j];
            }
        const float* window = t.window[blockType];
        for (int ts = 0; ts < 18; ++ts) {
            // x[ts] and x[18 + ts] from the symmetries of the 36 outputs.
            const float* first = ts < 9 ? y[ts] : y[17 - ts];
            const float firstSign = ts < 9 ? 1.0f : -1.0f;
            const float* second = ts < 9 ? y[9 + ts] : y[9 + 17 - ts];
            const float w0 = window[ts] * firstSign, w1 = window[18 + ts];
            float* ov = overlap + 32 * ts;
            float* out = hybridOut + 32 * ts;
            for (int sb = 0; sb < 32; ++sb) {
                // Frequency inversion: odd samples of odd subbands change sign.
                const float sign = ((ts & sb) & 1) ? -1.0f : 1.0f;
                out[sb] = (first[sb] * w0 + ov[sb]) * sign;
                ov[sb] = second[sb] * w1;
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
            if (type == 2) imdctShort(t, xr + 18 * sb, out, ov);
            else imdctLong(t, xr + 18 * sb, t.window[type], out, ov);
        }
        if (sb & 1)
            for (int i = 1; i < 18; i += 2) out[i] = -out[i];
        for (int i = 0; i < 18; ++i) {
            overlap[32 * i + sb] = ov[i];
            hybridOut[32 * i + sb] = out[i];
        }
    }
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
        if (nonzero > 0) nonzero = 576;   // lines move across the granule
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
