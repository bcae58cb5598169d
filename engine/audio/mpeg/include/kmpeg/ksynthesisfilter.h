// KSynthesisFilter: the polyphase synthesis filter bank of one output channel.
// Each call turns 32 subband samples into 32 PCM samples (rounded half away from
// zero, clipped to 16 bits) written into a KPcmBuffer.
#pragma once

#include <cstdint>

class KPcmBuffer;

class KSynthesisFilter {
public:
    // channel: the PCM channel this filter writes (0 or 1). scale: the factor
    // applied before rounding (32768.0 gives 16-bit output).
    explicit KSynthesisFilter(int channel = 0, float scale = 32768.0f);

    // History and input samples to 0.
    void reset();
    int channel() const { return m_channel; }

    // Input subband samples of the next time slot, 32 values.
    float* input() { return m_input; }
    // Synthesises the 32 input samples into the buffer at this channel's position.
    void synthesize(KPcmBuffer& out);
    // The same into 32 samples of the caller's (for tests).
    void synthesize(int16_t* out32);
    // The 18 time slots of a granule at once (samples[32 * slot + subband]):
    // the same results as 18 calls of synthesize(), faster.
    void synthesizeGranule(const float* samples, KPcmBuffer& out);
    // The same into 576 samples of the caller's.
    void synthesizeGranule(const float* samples, int16_t* out576);

    // A scaled sum to a 16-bit sample: rounded half away from zero, clipped.
    static int16_t toPcm(float scaledSum);

    // The history: for each of the 32 DCT outputs a row of slots, oldest first;
    // the last kHistorySlots slots are kept between calls, and a call's new
    // slots are written after them (up to 24, a granule rounded up to vectors).
    static constexpr int kHistoryRows = 32;
    static constexpr int kHistorySlots = 16;
    static constexpr int kHistoryColumns = kHistorySlots + 24;

private:
    void run(int16_t* out32);

    alignas(32) float m_history[kHistoryRows][kHistoryColumns];
    alignas(32) float m_input[32];
    int m_channel;
    float m_scale;
};
