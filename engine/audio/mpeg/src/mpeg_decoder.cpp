// KMpegDecoder: the reader, header, filters, block and decoder in one object.
#include "kmpeg/kmpegdecoder.h"

#include <cstdint>
#include <new>
#include <utility>

#include "kmpeg/kframecount.h"

KMpegDecoder::KMpegDecoder() = default;
KMpegDecoder::~KMpegDecoder() = default;

bool KMpegDecoder::open(const char* path, int channelSelection) {
    // Dropped before the stream is reopened: if opening fails, m_decoder stays null, and the
    // decoding, seeking and rewinding methods test for that before doing any work.
    m_decoder.reset();
    m_header = KMpegHeader();
    m_stream.setAcceptChannelChanges(true);
    if (!m_stream.open(path)) return false;
    m_path = path;
    // A null m_memory is what makes measure() reopen the source by m_path.
    m_memory = nullptr;
    m_memorySize = 0;
    return start(channelSelection);
}

bool KMpegDecoder::openMemory(const void* data, size_t size, int channelSelection) {
    m_decoder.reset();
    m_header = KMpegHeader();
    m_stream.setAcceptChannelChanges(true);
    if (!m_stream.openMemory(data, size)) return false;
    m_path.clear();
    m_memory = data;
    m_memorySize = size;
    return start(channelSelection);
}

// Leaves the first frame's header already read, so decoding comes first and readNext() after it.
bool KMpegDecoder::start(int channelSelection) {
    m_loaded = false;
    if (!m_header.read(m_stream)) {
        m_stream.close();
        return false;
    }
    m_loaded = true;
    const bool two = m_header.channels() == 2 || m_acceptChannelChanges;
    m_selection = channelSelection;
    // A mono file asked for both channels gives two outputs if m_acceptChannelChanges is set;
    // otherwise it gives one, and the selection becomes the downmix whatever the caller chose.
    const int outChannels = (two && channelSelection == KMPEG_CHANNELS_BOTH) ? 2 : 1;
    // A single-channel file plays a two-channel frame inside it mixed down.
    if (!two) m_selection = KMPEG_CHANNELS_DOWNMIX;
    m_pcm.make(outChannels, m_header);
    m_filter0.reset();
    m_filter1.reset();
    m_decoder = std::make_unique<KLayer3Decoder>(m_stream, m_header, &m_filter0,
                                                 outChannels == 2 ? &m_filter1 : nullptr, m_pcm, m_selection);
    measure();
    return true;
}

// Sets the header's estimates first, then replaces them only when a count reports a variable rate
// and at least one frame.
void KMpegDecoder::measure() {
    m_frameCount = m_header.frameCountEstimate(m_stream);
    m_lengthMs = m_header.lengthEstimate(m_stream);
    m_bitRate = m_header.bitRate();
    m_variable = false;

    KMpegFrameCount count;
    bool tagged = kmpegReadInfoFrame(m_stream, m_header, count);
    if (!tagged) {
        // No counts in the first frame: walk the headers in a reader of its own.
        KBitstream scan;
        scan.setAcceptChannelChanges(true);
        const bool opened = m_memory ? scan.openMemory(m_memory, m_memorySize) : scan.open(m_path.c_str());
        if (opened) count = kmpegScanFrames(scan);
    }
    if (!count.variable || count.frames <= 0) return;  // constant: the estimates stay
    m_variable = true;
    m_frameCount = count.frames;
    m_lengthMs = m_header.msPerFrame() * float(count.frames);
    // Average bits per second over the frames' playing time, rounded.
    const int64_t samples = int64_t(count.frames) * m_header.samplesPerFrame();
    // Adding samples / 2 rounds to nearest: 100 frames of 1152 samples at 44100 Hz holding 41800
    // bytes come to 128012.5, stored as 128013.
    const int64_t average = (count.bytes * 8 * m_header.frequency() + samples / 2) / samples;
    m_bitRate = average > INT32_MAX ? INT32_MAX : int(average);
}

// Needs a non-null m_decoder; seek() and rewind() return early without one.
void KMpegDecoder::resetDecoding() {
    m_filter0.reset();
    m_filter1.reset();
    m_decoder->resetAfterSeek();
}

// On success the two objects have exchanged blocks, so the other one now holds this one's former
// block; on a size mismatch neither changes.
bool KMpegDecoder::takeBlock(KMpegDecoder& from) {
    if (from.m_pcm.frameBytes() != m_pcm.frameBytes()) return false;
    std::swap(m_pcm, from.m_pcm);  // the decoders keep writing into their own member
    return true;
}

bool KMpegDecoder::decodeLoaded() {
    if (!m_decoder || !m_loaded) return false;
    return m_decoder->decodeFrame();
}

bool KMpegDecoder::readNext() {
    m_loaded = m_decoder && m_header.read(m_stream);
    return m_loaded;
}

// Unlike rewind(), keeps the filter and decoder state, so the sound carries on across the jump to
// the start.
bool KMpegDecoder::continueAtStart() {
    m_loaded = m_decoder && m_stream.rewind() && m_header.read(m_stream);
    return m_loaded;
}

// Returns -1 with no frame loaded, 0 when the frame produced no output, else the block's byte
// count. The last frame still returns its bytes; the call after it gives -1.
int KMpegDecoder::decodeNext(const uint8_t** pcm) {
    if (!m_decoder || !m_loaded) return -1;
    m_pcm.empty();
    const bool produced = decodeLoaded();
    readNext();
    if (pcm) *pcm = m_pcm.data();
    return produced ? m_pcm.frameBytes() : 0;
}

int KMpegDecoder::decodeBlock() {
    if (!m_decoder) return 0;
    m_pcm.empty();
    // Each pass reads on even if decoding produced nothing, so a bad frame cannot stall the loop;
    // at the end of the stream the block may be short or empty.
    while (m_loaded && m_pcm.framesCompleted() < KPcmBuffer::KMPEG_BLOCK_FRAMES) {
        decodeLoaded();
        readNext();
    }
    return m_pcm.framesCompleted();
}

bool KMpegDecoder::seek(int32_t frame) {
    if (!m_decoder) return false;
    m_loaded = m_header.seek(m_stream, frame);
    // 44.1/22.05 kHz: the seek has loaded frame k already; otherwise read it.
    if (m_loaded && m_stream.currentFrame() != frame) m_loaded = m_header.read(m_stream);
    // Runs even when the seek failed, so no state from the old position remains.
    resetDecoding();
    return m_loaded;
}

bool KMpegDecoder::rewind() {
    if (!m_decoder || !m_stream.rewind()) return false;
    m_loaded = m_header.read(m_stream);
    resetDecoding();
    return m_loaded;
}
