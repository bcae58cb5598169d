// KMpegDecoder: one object that owns a KBitstream, its KMpegHeader, the
// synthesis filters, a KPcmBuffer and a KLayer3Decoder, for callers that just
// want PCM from a file or a buffer (the kmdec tool, tests, the fuzz target).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kbitstream.h"
#include "klayer3decoder.h"
#include "kmpegheader.h"
#include "kpcmbuffer.h"
#include "ksynthesisfilter.h"

class KMpegDecoder {
public:
    KMpegDecoder();
    ~KMpegDecoder();

    // Opens the file (or the caller's buffer, kept alive while open) and reads the
    // first frame header. The output has 1 channel for a single-channel file or a
    // selection other than both, else 2. False when the file cannot be opened or
    // its first header cannot be read (not MPEG audio, Layer I/II, free format).
    bool open(const char* path, int channelSelection = KMPEG_CHANNELS_BOTH);
    bool openMemory(const void* data, size_t size, int channelSelection = KMPEG_CHANNELS_BOTH);
    // Accept frames whose channel count differs from the first frame's (see
    // KBitstream); call before open(). The output then always has 2 channels
    // with the both selection.
    void setAcceptChannelChanges(bool accept) { m_acceptChannelChanges = accept; }

    KBitstream& stream() { return m_stream; }
    KMpegHeader& header() { return m_header; }
    int outputChannels() const { return m_pcm.channels(); }
    int frequency() const { return m_header.frequency(); }
    int frameBytes() const { return m_pcm.frameBytes(); }  // PCM bytes per frame

    // Decodes the loaded frame and reads the next header. Returns the number of
    // PCM bytes the frame yielded (frameBytes() or 0 for a frame that yields no
    // samples) and points pcm at them; -1 at the end of the stream.
    int decodeNext(const uint8_t** pcm);
    // Decodes up to 30 frames into the block; returns the frames in it (0 at the
    // end). The block is data() of the KPcmBuffer returned by output().
    int decodeBlock();
    const KPcmBuffer& output() const { return m_pcm; }

    // Seeks so that the next decode gives frame k; resets filters and decoder.
    bool seek(int32_t frame);
    // Back to the first frame; resets filters and decoder.
    bool rewind();

private:
    bool start(int channelSelection);

    KBitstream m_stream;
    KMpegHeader m_header;
    KSynthesisFilter m_filter0{0};
    KSynthesisFilter m_filter1{1};
    KPcmBuffer m_pcm;
    std::unique_ptr<KLayer3Decoder> m_decoder;
    int m_selection = KMPEG_CHANNELS_BOTH;
    bool m_loaded = false;  // a frame is loaded and not yet decoded
    bool m_acceptChannelChanges = false;
};
