/*
 * Builds synthetic MPEG frames byte by byte, runs a KMpegDecoder over a file or a block of memory,
 * and reads, writes and compares 16-bit samples. Both decode entry points open a decoder of their
 * own and hand it to run, which gathers the output into one Decoded. A test can join frames with
 * append, decode the bytes and compare the result with another run or with samples from readPcm.
 * No state is kept between calls.
 */
#include "test_support.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <kmpeg/kmpegdecoder.h>

namespace kmpegtest {

std::vector<uint8_t> makeFrame(const FrameSpec& s) {
    static const int kMpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kMpeg1L2[15] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static const int kMpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int kHz[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
    // Indexes 0 and 15 name no rate, so the length is worked out for index 9, while the header
    // below still carries the index as given.
    const int index = s.bitRateIndex > 0 && s.bitRateIndex < 15 ? s.bitRateIndex : 9;
    const int kbps = s.version == 1 ? (s.layer == 2 ? kMpeg1L2 : kMpeg1)[index] : kMpeg2[index];
    int length = 144 * kbps * 1000 / kHz[s.version][s.frequencyIndex % 3];
    // An MPEG-2 Layer III frame holds 576 samples instead of 1152: index 9 at 22.05 kHz gives 522
    // / 2 = 261 bytes.
    if (s.version == 0 && s.layer == 3) length /= 2;
    length += s.padding;
    std::vector<uint8_t> f(size_t(length), 0);
    f[0] = 0xFF;
    // The layer is stored backwards (3 becomes 1) and a set last bit means no CRC, so the default
    // shape gives 0xFB.
    f[1] = uint8_t(0xF0 | (s.version << 3) | (((4 - s.layer) & 3) << 1) | (s.crc ? 0 : 1));
    f[2] = uint8_t((s.bitRateIndex << 4) | (s.frequencyIndex << 2) | (s.padding << 1));
    f[3] = uint8_t(s.mode << 6);
    f.back() = s.marker;
    return f;
}

void append(std::vector<uint8_t>& file, const std::vector<uint8_t>& bytes) {
    file.insert(file.end(), bytes.begin(), bytes.end());
}

static Decoded run(KMpegDecoder& d, bool opened) {
    Decoded out;
    out.opened = opened;
    if (!opened) return out;
    out.channels = d.outputChannels();
    out.rate = d.frequency();
    for (;;) {
        // Taken before decodeNext, because the header is read as that of the frame about to be
        // decoded.
        const int frameChannels = d.header().channels();
        const uint8_t* pcm = nullptr;
        const int n = d.decodeNext(&pcm);
        // Any negative result ends the loop and keeps the samples gathered so far; 0 only means
        // that this call gave no output.
        if (n < 0) break;
        if (n == 0) continue;
        const int16_t* s = reinterpret_cast<const int16_t*>(pcm);
        const int count = n / 2;
        // A single-channel frame in stereo output fills both sides, so every second sample is
        // kept: 2304 values give 1152.
        if (out.channels == 2 && frameChannels == 1)
            for (int i = 0; i < count; i += 2) out.samples.push_back(s[i]);
        else
            out.samples.insert(out.samples.end(), s, s + count);
    }
    return out;
}

Decoded decodeFile(const std::string& path, int selection, bool acceptChannelChanges) {
    KMpegDecoder d;
    d.setAcceptChannelChanges(acceptChannelChanges);
    const bool opened = d.open(path.c_str(), selection);
    return run(d, opened);
}

Decoded decodeMemory(const std::vector<uint8_t>& bytes, int selection) {
    KMpegDecoder d;
    const bool opened = d.openMemory(bytes.data(), bytes.size(), selection);
    return run(d, opened);
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<int16_t> readPcm(const std::string& path) {
    const std::vector<uint8_t> b = readBytes(path);
    std::vector<int16_t> s(b.size() / 2);
    // Joins the bytes low one first on any host: 0x00, 0x80 gives -32768. An odd last byte is
    // dropped.
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(b[2 * i] | (b[2 * i + 1] << 8));
    return s;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeWave(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    // Both size fields come from this: 3 samples give 6 data bytes, a RIFF size of 42 and a file
    // of 50 bytes.
    const uint32_t data = uint32_t(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data);
    for (int16_t s : samples) u16(uint16_t(s));
    writeBytes(path, b);
}

// Stops where either vector ends. With nothing to compare, rms and max are 0 just as for equal
// samples, and only compared tells the two apart.
Difference compare(const std::vector<int16_t>& a, size_t aOffset, const std::vector<int16_t>& b, size_t bOffset,
                   size_t count) {
    Difference d;
    double sum = 0;
    for (size_t i = 0; i < count && aOffset + i < a.size() && bOffset + i < b.size(); ++i) {
        const int e = int(a[aOffset + i]) - int(b[bOffset + i]);
        // Two samples can differ by 65535, whose square does not fit an int, hence the double.
        sum += double(e) * e;
        if (std::abs(e) > d.max) d.max = std::abs(e);
        ++d.compared;
    }
    d.rms = d.compared ? std::sqrt(sum / double(d.compared)) : 0;
    return d;
}

std::string testdata(const std::string& relative) { return std::string(BULWARK_TESTDATA) + "/mp3/" + relative; }

}  // namespace kmpegtest
