// The 30-frame PCM block.
#include "kmpeg/kpcmbuffer.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kmpeg/kmpegheader.h"

// Gathers decoded 16-bit samples, low byte first and interleaved by channel, in one block of
// KMPEG_BLOCK_FRAMES frames. make() fixes the channel count and frame size and must run before
// samples are put. The put methods write at a byte position kept for each channel and move it on,
// and completeFrame() then sets both positions from the frame count. After the last frame of a
// block the positions return to its start, so later samples overwrite the old ones.
void KPcmBuffer::make(int channels, const KMpegHeader& header) { make(channels, header.version()); }

void KPcmBuffer::make(int channels, int version) {
    m_channels = channels == 1 ? 1 : 2;
    // 1152 samples of 2 bytes per channel for MPEG-1, 576 for MPEG-2: a two-channel MPEG-1 frame
    // takes 4608 bytes.
    m_frameBytes = m_channels * (version == 1 ? 2304 : 1152);
    m_block.assign(size_t(m_frameBytes) * KMPEG_BLOCK_FRAMES, 0);
    m_frames = 0;
    resetPositions();
}

void KPcmBuffer::resetPositions() {
    m_position[0] = 0;
    m_position[1] = 2;
}

void KPcmBuffer::empty() {
    // The old samples stay in the block until they are overwritten.
    m_frames = 0;
    resetPositions();
}

void KPcmBuffer::completeFrame() {
    // The count runs from 1 to KMPEG_BLOCK_FRAMES, so a full block still reports itself full
    // although its write slot is already 0.
    m_frames = m_frames >= KMPEG_BLOCK_FRAMES ? 1 : m_frames + 1;
    // Positions follow the frame count, so a frame that wrote fewer samples (a
    // single-channel frame in a two-channel block) cannot shift the next ones.
    const int slot = m_frames % KMPEG_BLOCK_FRAMES;
    m_position[0] = slot * m_frameBytes;
    m_position[1] = slot * m_frameBytes + 2;
}

void KPcmBuffer::put32(int channel, const int16_t* samples) {
    if (channel < 0 || channel >= m_channels) return;
    const int step = 2 * m_channels;
    int pos = m_position[channel];
    // The last sample starts 31 steps on and takes 2 bytes. A group that would not fit is dropped
    // whole.
    if (pos + 31 * step + 2 > int(m_block.size())) return;
    uint8_t* p = m_block.data() + pos;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Samples are stored low byte first, which is this machine's own order.
    if (step == 2) {
        std::memcpy(p, samples, 64);
    } else {
        for (int i = 0; i < 32; ++i, p += step) std::memcpy(p, samples + i, 2);
    }
#else
    for (int i = 0; i < 32; ++i, p += step) {
        const uint16_t v = uint16_t(samples[i]);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
#endif
    m_position[channel] = pos + 32 * step;
}

void KPcmBuffer::put(int channel, const int16_t* samples, int n) {
    // Only whole groups of 32 are written: n = 70 stores 64 samples.
    for (int i = 0; i + 32 <= n; i += 32) put32(channel, samples + i);
}

void KPcmBuffer::putStereo(const int16_t* left, const int16_t* right, int n) {
    const int pos = m_position[0];
    // The direct path needs both channels in step, room for all samples and a multiple of 8, the
    // vector size. Otherwise each channel goes through put(), which ignores the right one in a
    // single-channel block.
    if (m_channels != 2 || m_position[1] != pos + 2 || pos + 4 * n > int(m_block.size()) || (n & 7)) {
        put(0, left, n);
        put(1, right, n);
        return;
    }
    uint8_t* p = m_block.data() + pos;
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (int i = 0; i < n; i += 8, p += 32) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i));
        // The low halves interleave to L0 R0 .. L3 R3, the high halves to L4 R4 .. L7 R7.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi16(l, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_unpackhi_epi16(l, r));
    }
#else
    for (int i = 0; i < n; ++i, p += 4) {
        p[0] = uint8_t(uint16_t(left[i]));
        p[1] = uint8_t(uint16_t(left[i]) >> 8);
        p[2] = uint8_t(uint16_t(right[i]));
        p[3] = uint8_t(uint16_t(right[i]) >> 8);
    }
#endif
    m_position[0] = pos + 4 * n;
    m_position[1] = pos + 4 * n + 2;
}
