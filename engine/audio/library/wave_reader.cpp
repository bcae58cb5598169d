// RIFF WAVE parsing: chunks are walked with every size checked against the
// bytes that are really there.
#include "wave_reader.h"

#include <cstring>

namespace {

// The cast keeps a top byte of 128 or more from being shifted into the sign bit of an int.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct Chunk {
    const uint8_t* data = nullptr;
    size_t size = 0;  // cut to the bytes present
};

// Finds the first chunk `id` in [begin, end).
bool findChunk(const uint8_t* begin, const uint8_t* end, const char* id, Chunk& found) {
    const uint8_t* p = begin;
    while (end - p >= 8) {
        uint32_t declared = le32(p + 4);
        const uint8_t* body = p + 8;
        size_t present = static_cast<size_t>(end - body);
        size_t size = declared < present ? declared : present;
        if (std::memcmp(p, id, 4) == 0) {
            found = {body, size};
            return true;
        }
        size_t skip = size + (size & 1);  // chunks are padded to even sizes
        // Tested before p moves, because padding can step past the end: an odd 5-byte body with 5
        // bytes present gives a skip of 6.
        if (skip >= present) break;
        p = body + skip;
    }
    return false;
}

// Reads bits / 8 bytes at p; readWave has already refused widths other than the four handled here.
int16_t convert(const uint8_t* p, uint16_t bits) {
    switch (bits) {
        // Unsigned 8-bit is centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        case 8: return static_cast<int16_t>((p[0] - 128) * 256);
        case 16: return static_cast<int16_t>(le16(p));
        case 24: return static_cast<int16_t>(le16(p + 1));  // the upper two of three bytes
        default: return static_cast<int16_t>(le16(p + 2));  // 32: the upper two of four
    }
}

}  // namespace

bool readWave(const uint8_t* bytes, size_t size, WaveData& out) {
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    const uint8_t* end = bytes + size;
    uint32_t riffSize = le32(bytes + 4);
    // The RIFF size counts from byte 8, so it includes "WAVE": 36 puts the end at byte 44. A size
    // below 4 or beyond the buffer leaves the end at the buffer's.
    if (riffSize >= 4 && riffSize - 4 < static_cast<size_t>(end - (bytes + 12))) end = bytes + 12 + (riffSize - 4);
    Chunk fmt, data;
    // The reads below reach byte 15 of the body, and fmt.size counts only bytes present.
    if (!findChunk(bytes + 12, end, "fmt ", fmt) || fmt.size < 16) return false;
    uint16_t tag = le16(fmt.data);
    uint16_t channels = le16(fmt.data + 2);
    uint32_t rate = le32(fmt.data + 4);
    uint16_t bits = le16(fmt.data + 14);
    if (tag != 1 || (channels != 1 && channels != 2) || rate == 0) return false;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // Searches from the first chunk again, so "data" may come before "fmt ".
    if (!findChunk(bytes + 12, end, "data", data)) return false;

    size_t sampleBytes = bits / 8u;
    size_t frameBytes = sampleBytes * channels;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo give 2 frames.
    size_t frames = data.size / frameBytes;
    // out is first written here, so a false return leaves it unchanged.
    out.rate = rate;
    out.channels = channels;
    out.bitsPerSample = bits;
    out.samples.resize(frames * channels);
    for (size_t i = 0; i < frames * channels; ++i) out.samples[i] = convert(data.data + i * sampleBytes, bits);
    return true;
}
