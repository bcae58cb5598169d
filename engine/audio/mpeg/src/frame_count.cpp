// Frame counts from an information frame or from a scan of the headers.
#include "kmpeg/kframecount.h"

#include "kmpeg/kbitstream.h"
#include "kmpeg/kmpegheader.h"

namespace {

// The smallest frame there is (MPEG-2 Layer III at 8 kbit/s and 24 kHz) is 24
// bytes: a count that would need smaller frames is not the file's.
constexpr int64_t SMALLEST_FRAME = 24;

uint32_t big32(const KBitstream& s, int at) {
    return (uint32_t(s.frameByte(at)) << 24) | (uint32_t(s.frameByte(at + 1)) << 16) |
           (uint32_t(s.frameByte(at + 2)) << 8) | s.frameByte(at + 3);
}

bool tagAt(const KBitstream& s, int at, const char* tag) {
    for (int i = 0; i < 4; ++i)
        if (s.frameByte(at + i) != uint8_t(tag[i])) return false;
    return true;
}

}  // namespace

bool kmpegReadInfoFrame(const KBitstream& stream, const KMpegHeader& header, KMpegFrameCount& count) {
    // Frame byte offsets below count from the end of the 4-byte header.
    const bool mpeg1 = header.version() == 1;
    const bool single = header.channels() == 1;
    const int side = (mpeg1 ? (single ? 17 : 32) : (single ? 9 : 17)) + (header.protection() ? 2 : 0);
    int64_t frames = -1, bytes = -1;
    bool variable = true;
    if (tagAt(stream, side, "Xing") || tagAt(stream, side, "Info")) {
        variable = stream.frameByte(side) == 'X';
        const uint32_t flags = big32(stream, side + 4);
        int at = side + 8;
        if (flags & 1u) {
            frames = big32(stream, at);
            at += 4;
        }
        if (flags & 2u) bytes = big32(stream, at);
    } else if (tagAt(stream, 32, "VBRI")) {
        // Version, delay and quality (2 bytes each), then bytes and frames.
        bytes = big32(stream, 32 + 10);
        frames = big32(stream, 32 + 14);
    } else {
        return false;
    }
    // The counts leave out the information frame itself.
    const int64_t frameLength = header.frameSize() + 4;
    const int64_t size = stream.fileSize();
    if (frames <= 0 || (frames + 1) * SMALLEST_FRAME > size) return false;
    if (bytes <= 0 || bytes > size) bytes = size;
    count.frames = int32_t(frames + 1);
    count.bytes = bytes < frameLength ? frameLength : bytes;
    count.variable = variable;
    return true;
}

KMpegFrameCount kmpegScanFrames(KBitstream& fresh) {
    KMpegFrameCount count;
    KMpegHeader header;
    int firstRate = -1;
    while (count.frames < INT32_MAX && header.skip(fresh)) {
        ++count.frames;
        count.bytes += header.frameSize() + 4;
        if (firstRate < 0) firstRate = header.bitRateIndex();
        if (header.bitRateIndex() != firstRate) count.variable = true;
    }
    return count;
}
