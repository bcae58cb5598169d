// Frame header decoding, frame sizes, estimates and seeking.
#include "kmpeg/kmpegheader.h"

#include <new>

#include "kmpeg/kbitstream.h"

namespace {

// Hz by version (0 MPEG-2, 1 MPEG-1) and sampling-frequency index.
constexpr int kFrequency[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};

// kbit/s by version, layer (1..3) and bit-rate index 1..14.
constexpr int kBitRate[2][3][15] = {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
                                    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}};

// Milliseconds per frame by layer (index 0 Layer I, 1 Layers II and III) and
// sampling-frequency index; MPEG-2 frames hold half the samples at half the rate.
constexpr float kMsPerFrame[2][3] = {{8.707483f, 8.0f, 12.0f}, {26.12245f, 24.0f, 36.0f}};

}  // namespace

// Needs m_frequencyIndex in 0..2, since each table row has three entries. decode() refuses index 3
// before storing it.
int KMpegHeader::frequency() const { return kFrequency[m_version][m_frequencyIndex]; }

// Returns 0 for a layer or index outside the table, so a caller that divides by the result has to
// check it first.
int KMpegHeader::bitRate() const {
    if (m_layer < 1 || m_layer > 3 || m_bitRateIndex < 1 || m_bitRateIndex > 14) return 0;
    return kBitRate[m_version][m_layer - 1][m_bitRateIndex] * 1000;
}

float KMpegHeader::msPerFrame() const { return kMsPerFrame[m_layer == 1 ? 0 : 1][m_frequencyIndex]; }

const char* KMpegHeader::modeName() const {
    static const char* const kNames[4] = {"Stereo", "Joint Stereo", "Dual Channel", "Single Channel"};
    return kNames[m_mode & 3];
}

// Splits a 32-bit header into fields, then derives the subband count, frame size and main data
// size from them. Every refusal comes before the first assignment, so a false return leaves the
// previous frame's values untouched.
bool KMpegHeader::decode(uint32_t h) {
    // The layer bits count downwards: 3 gives Layer I, 1 gives Layer III, and 0 gives (4 - 0) % 4
    // = 0, the reserved value refused below.
    int layer = (4 - int((h >> 17) & 3)) % 4;
    int bitRateIndex = int((h >> 12) & 15);
    if (layer == 0 || bitRateIndex == 0 || bitRateIndex == 15) return false;
    // Version and sampling frequency are taken from the first frame only. Later headers keep those
    // values, and their own bits for them are not looked at.
    if (!m_firstFrameSeen) {
        int frequencyIndex = int((h >> 10) & 3);
        if (frequencyIndex == 3) return false;
        // Layer I and II frames cannot be decoded here: refuse such files at once
        // rather than play their frames as noise.
        if (layer != 3) return false;
        m_version = int((h >> 19) & 1);
        m_frequencyIndex = frequencyIndex;
    }
    m_layer = layer;
    // A cleared bit means that a 16-bit CRC follows the header.
    m_protection = ((h >> 16) & 1) == 0;
    m_bitRateIndex = bitRateIndex;
    m_padding = int((h >> 9) & 1);
    m_mode = int((h >> 6) & 3);
    m_modeExtension = int((h >> 4) & 3);
    m_copyright = ((h >> 3) & 1) != 0;
    m_original = ((h >> 2) & 1) != 0;

    // bitRate() and frequency() read the members stored above, so these calls must stay below the
    // assignments.
    const int rate = bitRate();
    const int hz = frequency();
    const int channels = m_mode == KMPEG_SINGLE_CHANNEL ? 1 : 2;
    if (m_layer == 1) {
        m_subbands = 32;
    } else if (m_layer == 2) {
        // Layer II picks its subband count by kbit/s per channel: 192 kbit/s in two channels is 96
        // each, which gives 27 subbands at 48000 Hz and 30 otherwise.
        const int perChannel = rate / 1000 / channels;
        if (m_version == 0)
            m_subbands = 30;
        else if (perChannel <= 48)
            m_subbands = hz == 32000 ? 12 : 8;
        else if (perChannel <= 80)
            m_subbands = 27;
        else
            m_subbands = hz == 48000 ? 27 : 30;
    } else {
        m_subbands = 32;
    }
    // Extension 1 gives a bound of 1 * 4 + 4 = 8. The clamp keeps it within the subbands in use,
    // so extension 3 with 12 subbands gives 12, not 16.
    m_intensityBound = m_mode == KMPEG_JOINT_STEREO ? m_modeExtension * 4 + 4 : 0;
    if (m_intensityBound > m_subbands) m_intensityBound = m_subbands;

    if (m_layer == 1) {
        m_frameSize = (12 * rate / hz + m_padding) * 4 - 4;
    } else {
        int length = 144 * rate / hz;
        // MPEG-2 Layer III frames hold 576 samples; Layer II keeps 1152.
        if (m_version == 0 && m_layer == 3) length /= 2;
        // MPEG-1 Layer III at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 truncates to 417, so
        // m_frameSize is 413, or 414 with padding.
        m_frameSize = length + m_padding - 4;
    }
    m_mainDataSlots = 0;
    if (m_layer == 3) {
        int side = m_version == 1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
        // Adding 4 restores the whole frame length, then side information, CRC and header come
        // off: 413 + 4 - 32 - 0 - 4 = 381 bytes for two-channel MPEG-1 without a CRC.
        m_mainDataSlots = m_frameSize + 4 - side - (m_protection ? 2 : 0) - 4;
        if (m_mainDataSlots < 0) m_mainDataSlots = 0;
    }
    return true;
}

// Order matters: decode() supplies the size readFrame() needs, and the CRC must be consumed before
// anything else is read from the frame.
bool KMpegHeader::read(KBitstream& stream) {
    uint32_t h = 0;
    if (!stream.findFrame(h)) return false;
    if (!decode(h)) return false;
    const bool first = !m_firstFrameSeen;
    if (first) {
        stream.setSyncPattern(h);
        m_firstFrameSeen = true;
    }
    if (!stream.readFrame(m_frameSize)) return false;
    if (m_protection) stream.readBits(16);  // the CRC is not checked
    // Only 44100 and 22050 Hz give fractional frame lengths, so only they need a padding table for
    // seeking.
    if (m_frequencyIndex == 0) {
        if (first) {
            m_paddingTable.clear();
            try {
                m_paddingTable.assign(size_t(frameCountEstimate(stream)), 0u);
            } catch (const std::bad_alloc&) {
                m_paddingTable.clear();  // seeking then assumes no padding
            }
        }
        recordPadding(stream);
    }
    return true;
}

// Passes over a frame without loading its body. The target relies on findFrame() leaving the
// position just past the 4 header bytes, which m_frameSize excludes.
bool KMpegHeader::skip(KBitstream& stream) {
    uint32_t h = 0;
    if (!stream.findFrame(h) || !decode(h)) return false;
    if (!m_firstFrameSeen) {
        stream.setSyncPattern(h);
        m_firstFrameSeen = true;
    }
    // A frame cut short by the end of the file is no frame, as for read().
    return stream.seekTo(stream.position() + m_frameSize);
}

void KMpegHeader::recordPadding(const KBitstream& stream) {
    const int32_t k = stream.currentFrame();
    // Only a frame found for the first time is recorded.
    if (k != stream.highestFrame() || k < 0 || size_t(k) >= m_paddingTable.size()) return;
    // Entries are running totals: padding bits 0, 1, 1 are stored as 0, 1, 2, so one lookup gives
    // the extra bytes up to and including frame k.
    m_paddingTable[size_t(k)] = (k == 0 ? 0u : m_paddingTable[size_t(k) - 1]) + uint32_t(m_padding);
}

// Divides the file size by the current frame's unpadded length, so it is exact only if the bit
// rate stays constant: 4170000 bytes at 417 each give 10000 frames.
int32_t KMpegHeader::frameCountEstimate(const KBitstream& stream) const {
    const int length = m_frameSize - m_padding + 4;
    if (length <= 0) return 0;
    int64_t count = stream.fileSize() / length;
    return count > INT32_MAX ? INT32_MAX : int32_t(count);
}

float KMpegHeader::lengthEstimate(const KBitstream& stream) const {
    return msPerFrame() * float(frameCountEstimate(stream));
}

bool KMpegHeader::seek(KBitstream& stream, int32_t frame) {
    if (frame < 0 || !m_firstFrameSeen) return false;
    if (m_frequencyIndex != 0) {
        // Without padding all frames are taken as equally long, so a multiplication finds the
        // target. The stream is only positioned here.
        if (!stream.seekTo(int64_t(frame) * (m_frameSize + 4))) return false;
        stream.setCurrentFrame(frame - 1);
        return true;
    }
    auto padded = [this](int32_t k) -> int64_t {
        if (k < 0 || size_t(k) >= m_paddingTable.size()) return 0;
        return m_paddingTable[size_t(k)];
    };
    const int64_t length = m_frameSize - m_padding + 4;
    const int32_t highest = stream.highestFrame();
    if (highest < frame) {
        // Starts just after the highest known frame and reads forward, so each new frame's padding
        // gets recorded. With highest 9, length 417 and 9 padded frames, that is 10 * 417 + 9 =
        // 4179.
        if (!stream.seekTo((int64_t(highest) + 1) * length + padded(highest))) return false;
        stream.setCurrentFrame(highest);
        while (stream.highestFrame() < frame)
            if (!read(stream)) return false;
        return true;
    }
    if (!stream.seekTo(int64_t(frame) * length + padded(frame - 1))) return false;
    stream.setCurrentFrame(frame - 1);
    return read(stream);
}
