// The 30-frame PCM block.
#include "kmpeg/kpcmbuffer.h"

#include <cstring>

#include "kmpeg/kmpegheader.h"

void KPcmBuffer::make(int channels, const KMpegHeader& header) { make(channels, header.version()); }

void KPcmBuffer::make(int channels, int version) {
    m_channels = channels == 1 ? 1 : 2;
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
    m_frames = 0;
    resetPositions();
}

void KPcmBuffer::completeFrame() {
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
    if (pos + 31 * step + 2 > int(m_block.size())) return;
    uint8_t* p = m_block.data() + pos;
    for (int i = 0; i < 32; ++i, p += step) {
        const uint16_t v = uint16_t(samples[i]);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
    m_position[channel] = pos + 32 * step;
}
