// KSoundBuffer: loading (WAVE first, then MPEG audio) and the exported
// sound-buffer functions.
#include <cstdio>
#include <new>
#include <string>

#include "kaudio_state.h"
#include "kplat/paths.h"
#include "ksound.h"
#include "wave_reader.h"

namespace {

// Largest file read whole for the WAVE attempt; sound effects are far smaller.
constexpr size_t MAX_WAVE_FILE = 256u * 1024u * 1024u;

}  // namespace

// No member is changed until the file has been read and parsed, so after a false result loadMpeg
// starts from an untouched buffer.
bool KSoundBuffer::loadWave(const std::string& path) {
    std::string bytes;
    if (!kplat::readFile(path, bytes, MAX_WAVE_FILE)) return false;
    WaveData wave;
    if (!readWave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), wave)) return false;
    rate = wave.rate;
    bitRate = wave.bitsPerSample * wave.rate;
    channels = wave.channels;
    // Each 16-bit sample becomes two bytes, low byte first, whatever the machine's byte order:
    // 0x1234 is stored as 0x34, 0x12.
    pcm.resize(wave.samples.size() * 2);
    for (size_t i = 0; i < wave.samples.size(); ++i) {
        auto v = static_cast<uint16_t>(wave.samples[i]);
        pcm[2 * i] = static_cast<uint8_t>(v);
        pcm[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    // A WAVE has no MPEG frames, so each byte counts as one frame. That way frames times
    // bytesPerFrame is the size of pcm, as it is after loadMpeg.
    frames = static_cast<uint32_t>(pcm.size());
    bytesPerFrame = 1;
    // One second of 44100 Hz stereo has 88200 samples, so 44100 sample frames and a length of 1000
    // ms. The 64-bit type matters: in 32 bits the product would overflow after about 97 seconds at
    // that rate.
    uint64_t sampleFrames = wave.samples.size() / wave.channels;
    length = static_cast<uint32_t>(sampleFrames * 1000u / wave.rate);
    return true;
}

// The mono wish reaches only the MPEG decoder; a WAVE keeps its own channels.
bool KSoundBuffer::load(const std::string& path, bool mono) {
    if (loadWave(path)) return true;
    return loadMpeg(path, mono);
}

// clear alone would keep the vector's capacity, so shrink_to_fit asks for the memory back as well.
void KSoundBuffer::release() {
    pcm.clear();
    pcm.shrink_to_fit();
}

void KSoundBuffer::fillInfo(KaSoundInfo* info) const {
    if (!info) return;
    info->rate = rate;
    info->bitRate = bitRate;
    info->length = length;
    info->frames = frames;
    info->bytesPerFrame = bytesPerFrame;
    info->channels = channels;
}

extern "C" {

// Returns 0 for every failure, and the buffer joins the list only once it holds samples.
KA_API KaBufferHandle kaCreateSoundBuffer(const char* fileName, int32_t mono) {
    KAudioState& s = kaState();
    if (!s.g_lpDS || !fileName) return 0;
    std::string path;
    if (!kaResolvePath(fileName, path)) return 0;
    auto* buffer = new (std::nothrow) KSoundBuffer();
    if (!buffer) return 0;
    bool loaded = false;
    // Loading can run out of memory on a large file. The exception is caught here so that it does
    // not leave a function with C linkage.
    try {
        loaded = buffer->load(path, mono != 0) && !buffer->pcm.empty();
    } catch (const std::bad_alloc&) {  // memory ran out: the load fails
        loaded = false;
    }
    if (!loaded) {
        delete buffer;
        return 0;
    }
    s.soundBuffers.append(buffer);
    char line[KA_MAX_PATH + 80];
    std::snprintf(line, sizeof line, "CreateSoundBuffer : %s : %d kbps : %d kHz : %s", path.c_str(),
                  static_cast<int>(buffer->bitRate / 1000), static_cast<int>(buffer->rate / 1000),
                  buffer->channels == 1 ? "mono" : "stereo");
    s.log.write(line);
    return reinterpret_cast<KaBufferHandle>(buffer);
}

// The sounds on this buffer go first, in both lists, because they point to it. An unknown or
// already released handle does nothing.
KA_API void kaReleaseSoundBuffer(KaBufferHandle handle) {
    KAudioState& s = kaState();
    auto* buffer = s.soundBuffers.find<KSoundBuffer>(handle);
    if (!buffer) return;
    kaReleaseSoundsOf(buffer);
    s.soundBuffers.destroy(buffer);
}

KA_API int32_t kaGetSoundBufferStatus(KaBufferHandle handle, KaSoundInfo* info) {
    auto* buffer = kaState().soundBuffers.find<KSoundBuffer>(handle);
    if (!buffer) return 0;
    buffer->fillInfo(info);
    return 1;
}

}  // extern "C"
