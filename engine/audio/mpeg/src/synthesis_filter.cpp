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

#include "kmpeg/kpcmbuffer.h"
#include "layer3_tables.h"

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
    // In double, so that adding one half cannot round up a value just below it.
    const double s = double(sum);
    const double r = s >= 0 ? double(int64_t(s + 0.5)) : -double(int64_t(0.5 - s));
    if (r > 32767.0) return 32767;
    if (r < -32768.0) return -32768;
    return int16_t(r);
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

void KSynthesisFilter::run(int16_t* out32) {
    const kmpeg::Layer3Tables& t = kmpeg::tables();
    // Samples far beyond the 16-bit range (hostile input) must not turn into
    // infinities or NaN on the way; clip them here.
    for (float& s : m_input) {
        if (!(s > -1.0e6f)) s = s != s ? 0.0f : -1.0e6f;
        if (s > 1.0e6f) s = 1.0e6f;
    }
    m_position = (m_position + 1) & 15;
    float x[32];
    dct<32>(m_input, x, t.dctConstant);
    float* first = m_v[0] + 32 * m_position;
    float* second = m_v[1] + 32 * m_position;
    for (int j = 0; j < 16; ++j) first[j] = x[16 + j];
    first[16] = 0.0f;
    for (int j = 17; j < 32; ++j) first[j] = -x[48 - j];
    for (int j = 0; j <= 16; ++j) second[j] = -x[16 - j];
    for (int j = 17; j < 32; ++j) second[j] = -x[j - 16];

    alignas(32) float acc[32] = {};
    const float* d = t.synthesisWindow;
    for (int i = 0; i < 8; ++i) {
        // The newest slot has age 0; the slot written k steps earlier has age k.
        const float* a = m_v[0] + 32 * ((m_position - 2 * i) & 15);
        const float* b = m_v[1] + 32 * ((m_position - 2 * i - 1) & 15);
        const float* d0 = d + 64 * i;
        for (int j = 0; j < 32; ++j) acc[j] += a[j] * d0[j] + b[j] * d0[32 + j];
    }
    for (int j = 0; j < 32; ++j) out32[j] = roundClip(acc[j] * m_scale);
}

void KSynthesisFilter::synthesize(KPcmBuffer& out) {
    int16_t samples[32];
    run(samples);
    out.put32(m_channel, samples);
}

void KSynthesisFilter::synthesize(int16_t* out32) { run(out32); }

int16_t KSynthesisFilter::toPcm(float scaledSum) { return roundClip(scaledSum); }
