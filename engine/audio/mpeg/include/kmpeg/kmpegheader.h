// KMpegHeader: the decoded header of the current frame, the stream's tables,
// the frame count and length estimates, and seeking.
#pragma once

#include <cstdint>
#include <vector>

class KBitstream;

class KMpegHeader {
public:
    // Channel modes.
    static constexpr int KMPEG_STEREO = 0;
    static constexpr int KMPEG_JOINT_STEREO = 1;
    static constexpr int KMPEG_DUAL_CHANNEL = 2;
    static constexpr int KMPEG_SINGLE_CHANNEL = 3;

    // Finds the next frame, decodes its header and loads its bytes into the
    // bitstream's frame buffer (the bit reader is left after the CRC, at the side
    // information). False at the end of the file, on a failed read or seek, on a
    // bit-rate index of 0 (free format) or 15, and for the first frame of a file on
    // sampling-frequency index 3 or a layer other than III (this decoder has no
    // Layer I or II decoder, so such files are refused when they are opened).
    bool read(KBitstream& stream);
    // The same search and header decoding, but the frame's bytes are stepped over
    // instead of read (no padding table either): for counting the frames of a
    // file in a reader of its own. False where read() would be.
    bool skip(KBitstream& stream);

    // Header values of the current frame.
    int version() const { return m_version; }         // 1 MPEG-1, 0 MPEG-2
    int layer() const { return m_layer; }             // 1, 2 or 3
    bool protection() const { return m_protection; }  // true: a CRC follows the header
    int bitRateIndex() const { return m_bitRateIndex; }
    int frequencyIndex() const { return m_frequencyIndex; }
    int padding() const { return m_padding; }
    int mode() const { return m_mode; }  // KMPEG_STEREO ... KMPEG_SINGLE_CHANNEL
    int modeExtension() const { return m_modeExtension; }
    bool copyright() const { return m_copyright; }
    bool original() const { return m_original; }
    int intensityBound() const { return m_intensityBound; }
    int subbands() const { return m_subbands; }
    int frameSize() const { return m_frameSize; }          // bytes after the 4-byte header
    int mainDataSlots() const { return m_mainDataSlots; }  // Layer III main-data bytes
    int frequency() const;                                 // Hz
    int bitRate() const;                                   // bits per second
    int channels() const { return m_mode == KMPEG_SINGLE_CHANNEL ? 1 : 2; }
    int samplesPerFrame() const { return m_version == 1 ? 1152 : 576; }  // per channel
    // Bytes of 16-bit PCM one frame yields in the given number of output channels.
    int pcmBytesPerFrame(int outputChannels) const { return outputChannels * samplesPerFrame() * 2; }
    float msPerFrame() const;
    // "Stereo", "Joint Stereo", "Dual Channel" or "Single Channel"; "MPEG1"/"MPEG2".
    const char* modeName() const;
    const char* versionName() const { return m_version == 1 ? "MPEG1" : "MPEG2"; }
    bool firstFrameSeen() const { return m_firstFrameSeen; }

    // File size / (frame size - padding + 4), integer division.
    int32_t frameCountEstimate(const KBitstream& stream) const;
    // Milliseconds per frame x the frame count estimate.
    float lengthEstimate(const KBitstream& stream) const;

    // Positions the stream so that the next read() loads frame k (counted from 0)
    // and, for 44.1/22.05 kHz streams, reads headers forward as far as needed
    // (then frame k is already loaded). The positions assume the frames start at
    // byte 0. True on success.
    bool seek(KBitstream& stream, int32_t frame);

private:
    bool decode(uint32_t header);
    void recordPadding(const KBitstream& stream);

    bool m_firstFrameSeen = false;
    int m_version = 1;
    int m_layer = 3;
    bool m_protection = false;
    int m_bitRateIndex = 0;
    int m_frequencyIndex = 0;
    int m_padding = 0;
    int m_mode = 0;
    int m_modeExtension = 0;
    bool m_copyright = false;
    bool m_original = false;
    int m_intensityBound = 0;
    int m_subbands = 32;
    int m_frameSize = 0;
    int m_mainDataSlots = 0;
    // Cumulative padding bytes up to and including frame k, for seeking in
    // 44.1/22.05 kHz streams whose frames differ by the padding byte.
    std::vector<uint32_t> m_paddingTable;
};
