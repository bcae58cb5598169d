// How many frames an MPEG audio stream holds and how many bytes they take:
// read from the information frame an encoder puts first (Xing/Info or VBRI),
// or counted by a scan of the frame headers.
#pragma once

#include <cstdint>

class KBitstream;
class KMpegHeader;

struct KMpegFrameCount {
    int32_t frames = 0;  // every frame of the stream, an information frame too
    int64_t bytes = 0;   // bytes of those frames
    bool variable = false;
};

// The counts of the information frame that `header` has just loaded from
// `stream` (the first frame of the file). False when the frame holds no
// information with a usable frame count. `variable` is false only for an
// "Info" frame, which an encoder writes for a constant bit rate.
bool kmpegReadInfoFrame(const KBitstream& stream, const KMpegHeader& header, KMpegFrameCount& count);

// Counts the frames of a freshly opened reader by their headers alone (frame
// bytes are stepped over); `variable` is set when their bit rates differ.
KMpegFrameCount kmpegScanFrames(KBitstream& fresh);
