// KMpegDecoder: one object that owns a KBitstream, its KMpegHeader, the
// synthesis filters, a KPcmBuffer and a KLayer3Decoder. It is the only way the
// decoder is driven: kaudio's sound buffers and music streams, the kmdec tool,
// the tests and the fuzz target all go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kbitstream.h"
#include "klayer3decoder.h"
#include "kmpegheader.h"
#include "kpcmbuffer.h"
#include "ksynthesisfilter.h"

class KMpegDecoder {
public:
    KMpegDecoder();
    ~KMpegDecoder();
    KMpegDecoder(const KMpegDecoder&) = delete;
    KMpegDecoder& operator=(const KMpegDecoder&) = delete;

    // Opens the file (or the caller's buffer, kept alive while open) and reads the
    // first frame header. The output has 1 channel for a single-channel file or a
    // selection other than both, else 2. False when the file cannot be opened or
    // its first header cannot be read (not MPEG audio, Layer I/II, free format).
    // Also measures the stream (frameCount(), lengthMs(), bitRate()).
    bool open(const char* path, int channelSelection = KMPEG_CHANNELS_BOTH);
    bool openMemory(const void* data, size_t size, int channelSelection = KMPEG_CHANNELS_BOTH);
    // Frames whose channel count differs from the first frame's are decoded
    // into the first frame's channel count: a single-channel frame of a
    // two-channel stream is heard on both channels, a two-channel frame of a
    // single-channel stream mixed down. With this set (call before open()) the
    // output has 2 channels with the both selection whatever the first frame
    // is (tools that compare such streams with two-channel references).
    void setAcceptChannelChanges(bool twoChannels) { m_acceptChannelChanges = twoChannels; }

    KBitstream& stream() { return m_stream; }
    const KBitstream& stream() const { return m_stream; }
    KMpegHeader& header() { return m_header; }
    const KMpegHeader& header() const { return m_header; }
    int outputChannels() const { return m_pcm.channels(); }
    int frequency() const { return m_header.frequency(); }
    int frameBytes() const { return m_pcm.frameBytes(); }  // PCM bytes per frame

    // What the stream holds, measured at open. A file whose first frame is a
    // Xing or VBRI information frame with a frame count, or whose frames differ
    // in bit rate (found by a scan of the headers), is variable: its frames are
    // counted, and its bit rate is the average over them. Any other file keeps
    // the header's estimates (file size / frame length) and its first frame's
    // bit rate. Frames count every frame of the stream, the information frame too.
    int32_t frameCount() const { return m_frameCount; }
    float lengthMs() const { return m_lengthMs; }
    int bitRate() const { return m_bitRate; }
    bool variableBitRate() const { return m_variable; }

    // ---- frame by frame (music streams) ----
    // A frame is loaded (read but not yet decoded).
    bool loaded() const { return m_loaded; }
    // Decodes the loaded frame into the block after the frames it holds (the
    // count starts again after 30); true when the frame yielded samples. Does
    // not read the next header.
    bool decodeLoaded();
    // Reads the next frame header and bytes; false at the end of the stream.
    bool readNext();
    // Loads the first frame again without resetting the filters or the decoder,
    // so a looping stream goes on without a gap.
    bool continueAtStart();
    // Resets the filters and the decoder: decoding starts afresh at the loaded
    // frame, as after a seek.
    void resetDecoding();
    // The 30-frame block decodeLoaded() writes into.
    KPcmBuffer& block() { return m_pcm; }
    // Takes over the frames of another decoder's block, whose frames must be of
    // the same size (a music stream switching files plays them first); false,
    // and nothing taken, when they are not.
    bool takeBlock(KMpegDecoder& from);
    const KPcmBuffer& output() const { return m_pcm; }

    // ---- whole frames and blocks (kmdec, sound buffers, tests) ----
    // Decodes the loaded frame and reads the next header. Returns the number of
    // PCM bytes the frame yielded (frameBytes() or 0 for a frame that yields no
    // samples) and points pcm at them; -1 at the end of the stream. After a frame
    // that yields nothing, pcm still holds the samples of the frame before.
    int decodeNext(const uint8_t** pcm);
    // Decodes up to 30 frames into the block; returns the frames in it (0 at the
    // end). The block is data() of the KPcmBuffer returned by output().
    int decodeBlock();

    // Seeks so that the next decode gives frame k; resets filters and decoder
    // (also when the seek fails). False when frame k cannot be loaded.
    bool seek(int32_t frame);
    // Back to the first frame; resets filters and decoder.
    bool rewind();

private:
    bool start(int channelSelection);
    void measure();

    KBitstream m_stream;
    KMpegHeader m_header;
    KSynthesisFilter m_filter0{0};
    KSynthesisFilter m_filter1{1};
    KPcmBuffer m_pcm;
    std::unique_ptr<KLayer3Decoder> m_decoder;
    int m_selection = KMPEG_CHANNELS_BOTH;
    bool m_loaded = false;  // a frame is loaded and not yet decoded
    bool m_acceptChannelChanges = false;

    // Where the file came from, for the header scan of measure().
    std::string m_path;
    const void* m_memory = nullptr;
    size_t m_memorySize = 0;

    int32_t m_frameCount = 0;
    float m_lengthMs = 0.0f;
    int m_bitRate = 0;
    bool m_variable = false;
};
