// wave_reader.h - RIFF WAVE files holding integer PCM, read into 16-bit
// signed samples. Bytes in, samples out: no file access, so a fuzz target can
// drive it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct WaveData {
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;    // as the file stores them (8, 16, 24 or 32)
    std::vector<int16_t> samples;  // channels interleaved, whole frames only
};

// False when the bytes are not a RIFF WAVE file with a "fmt " chunk of format
// tag 1 (PCM), 1 or 2 channels, 8/16/24/32 bits and a "data" chunk. 8-bit
// samples (unsigned) and 24/32-bit samples become 16-bit; a data chunk that
// claims more bytes than the file holds gives what is there.
bool readWave(const uint8_t* bytes, size_t size, WaveData& out);
