// KPcmBuffer: the decoder's output, a block of 30 frames of 16-bit PCM with the
// channels interleaved (left, right), little-endian samples.
#pragma once

#include <cstdint>
#include <vector>

class KMpegHeader;

class KPcmBuffer {
public:
    static constexpr int KMPEG_BLOCK_FRAMES = 30;

    // Sizes the block for the channel count (1 or 2) and the stream's version:
    // a frame yields channels x 2304 bytes for MPEG-1, channels x 1152 for MPEG-2.
    // The block is zeroed and empty. Allocates; call once per stream.
    void make(int channels, const KMpegHeader& header);
    void make(int channels, int version);

    int channels() const { return m_channels; }
    int frameBytes() const { return m_frameBytes; }  // bytes one frame yields
    int blockBytes() const { return m_frameBytes * KMPEG_BLOCK_FRAMES; }
    int framesCompleted() const { return m_frames; }        // 0 to 30
    const uint8_t* data() const { return m_block.data(); }  // the block
    uint8_t* data() { return m_block.data(); }
    // Start of frame i (0 to 29) in the block.
    const uint8_t* frame(int i) const { return m_block.data() + i * m_frameBytes; }

    // Back to 0 frames, write positions at their starts (the bytes stay).
    void empty();
    // Called by the decoder when a frame's samples are written. When the count
    // reaches 30 the write positions return to their starts; the next completed
    // frame then counts 1 again.
    void completeFrame();

    // Used by KSynthesisFilter: writes 32 samples of one channel at its write
    // position, stepping over the other channel.
    void put32(int channel, const int16_t* samples);
    // n samples of one channel, or of both channels at once (interleaved here).
    void put(int channel, const int16_t* samples, int n);
    void putStereo(const int16_t* left, const int16_t* right, int n);

private:
    void resetPositions();

    std::vector<uint8_t> m_block;
    int m_channels = 0;
    int m_frameBytes = 0;
    int m_frames = 0;
    int m_position[2] = {0, 2};
};
