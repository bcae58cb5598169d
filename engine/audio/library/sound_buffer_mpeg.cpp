// KSoundBuffer from MPEG audio: the whole file is decoded once, frame by
// frame, into a PCM block sized by the frame count estimate.
#include <cstring>
#include <memory>

#include "kmpeg/kbitstream.h"
#include "kmpeg/klayer3decoder.h"
#include "kmpeg/kmpegheader.h"
#include "kmpeg/kpcmbuffer.h"
#include "kmpeg/ksynthesisfilter.h"
#include "kplat/paths.h"
#include "ksound.h"

namespace {

// A sound effect is at most this long (frames); a bigger estimate is a
// hostile or mistaken file (or music), not something to decode into memory.
constexpr int32_t MAX_SOUND_FRAMES = 50000;  // about 22 minutes at 44.1 kHz

}  // namespace

bool KSoundBuffer::loadMpeg(const std::string& path, bool mono) {
    KBitstream stream;
    std::string native = kplat::resolvePath(path);
    if (native.empty() || !stream.open(native.c_str())) return false;
    KMpegHeader header;
    if (!header.read(stream)) return false;

    bool single = header.mode() == KMpegHeader::KMPEG_SINGLE_CHANNEL;
    int outChannels = (single || mono) ? 1 : 2;
    int selection = KMPEG_CHANNELS_BOTH;
    if (single)
        selection = KMPEG_CHANNELS_LEFT;
    else if (mono)
        selection = KMPEG_CHANNELS_DOWNMIX;

    KSynthesisFilter filter0(0, 32768.0f);
    std::unique_ptr<KSynthesisFilter> filter1;
    if (outChannels == 2) filter1 = std::make_unique<KSynthesisFilter>(1, 32768.0f);
    KPcmBuffer block;
    block.make(outChannels, header);
    KLayer3Decoder decoder(stream, header, &filter0, filter1.get(), block, selection);

    int32_t estimate = header.frameCountEstimate(stream);
    if (estimate <= 0 || estimate > MAX_SOUND_FRAMES) return false;
    rate = static_cast<uint32_t>(header.frequency());
    bitRate = static_cast<uint32_t>(header.bitRate());
    length = static_cast<uint32_t>(header.lengthEstimate(stream));
    frames = static_cast<uint32_t>(estimate);
    bytesPerFrame = static_cast<uint32_t>(block.frameBytes());
    channels = static_cast<uint32_t>(outChannels);
    pcm.assign(static_cast<size_t>(frames) * bytesPerFrame, 0);

    for (uint32_t i = 0; i < frames; ++i) {
        decoder.decodeFrame();
        // Each frame lands at the block's start; a frame that yields nothing
        // repeats what the block last held (silence at first).
        block.empty();
        std::memcpy(pcm.data() + static_cast<size_t>(i) * bytesPerFrame, block.frame(0), bytesPerFrame);
        if (!header.read(stream)) break;
    }
    return true;
}
