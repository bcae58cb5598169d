// KSoundBuffer from MPEG audio: the whole file is decoded once, frame by
// frame, into PCM sized by the decoder's frame count.
#include <cstring>

#include "kmpeg/kmpegdecoder.h"
#include "kplat/paths.h"
#include "ksound.h"

namespace {

// A sound effect is at most this long (frames); a bigger count is a
// hostile or mistaken file (or music), not something to decode into memory.
constexpr int32_t MAX_SOUND_FRAMES = 50000;  // about 22 minutes at 44.1 kHz

}  // namespace

bool KSoundBuffer::loadMpeg(const std::string& path, bool mono) {
    KMpegDecoder decoder;
    std::string native = kplat::resolvePath(path);
    if (native.empty() || !decoder.open(native.c_str(), mono ? KMPEG_CHANNELS_DOWNMIX : KMPEG_CHANNELS_BOTH))
        return false;

    const int32_t count = decoder.frameCount();
    if (count <= 0 || count > MAX_SOUND_FRAMES) return false;
    rate = static_cast<uint32_t>(decoder.frequency());
    bitRate = static_cast<uint32_t>(decoder.bitRate());
    length = static_cast<uint32_t>(decoder.lengthMs());
    frames = static_cast<uint32_t>(count);
    bytesPerFrame = static_cast<uint32_t>(decoder.frameBytes());
    channels = static_cast<uint32_t>(decoder.outputChannels());
    pcm.assign(static_cast<size_t>(frames) * bytesPerFrame, 0);

    for (uint32_t i = 0; i < frames; ++i) {
        // A frame that yields nothing repeats what the block last held
        // (silence at first).
        const uint8_t* samples = nullptr;
        if (decoder.decodeNext(&samples) < 0) break;
        std::memcpy(pcm.data() + static_cast<size_t>(i) * bytesPerFrame, samples, bytesPerFrame);
    }
    return true;
}
