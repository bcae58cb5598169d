// Helpers of the decoder tests: synthetic frames, whole-file decoding, WAVE
// writing and comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kmpegtest {

// A Layer III frame header for MPEG-1 44.1 kHz (frequency index 0) and so on.
struct FrameSpec {
    int version = 1;  // 1 MPEG-1, 0 MPEG-2
    int layer = 3;
    int bitRateIndex = 9;  // 128 kbit/s for MPEG-1 Layer III
    int frequencyIndex = 0;
    int padding = 0;
    int mode = 0;  // 3 single channel
    bool crc = false;
    uint8_t marker = 0;  // written into the frame's last byte
};
// The whole frame (header included), payload zero but for the marker.
std::vector<uint8_t> makeFrame(const FrameSpec& shape);
void append(std::vector<uint8_t>& file, const std::vector<uint8_t>& bytes);

// Decodes a file; samples interleaved as the frames give them (a single-channel
// frame of a stream that switches modes contributes one channel).
struct Decoded {
    bool opened = false;
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
};
Decoded decodeFile(const std::string& path, int selection = 0, bool acceptChannelChanges = false);
Decoded decodeMemory(const std::vector<uint8_t>& bytes, int selection = 0);

std::vector<int16_t> readPcm(const std::string& path);
std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void writeWave(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples);

struct Difference {
    double rms = 0;
    int max = 0;
    size_t compared = 0;
};
// Compares a[aOffset + i] with b[bOffset + i] for i < count.
Difference compare(const std::vector<int16_t>& a, size_t aOffset, const std::vector<int16_t>& b, size_t bOffset,
                   size_t count);

std::string testdata(const std::string& relative);

}  // namespace kmpegtest
