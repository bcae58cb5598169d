// The mixer beside OpenAL Soft's and SDL2_mixer's, one row per scene and peer
// (see bench/support/side_by_side.h): 32, 64 and 128 looping mono voices of one
// second, panned, mixed into 512 frames of 16-bit stereo at 44.1 kHz, at the
// device's own rate and resampled from four other rates. Ours runs on kplat's
// manual output; OpenAL Soft, where installed (scripts/bench.sh installs it),
// renders through its loopback device with its default resampler; SDL2_mixer
// mixes in its callback, called here directly (sdl_mixer_peer.h). SDL2_mixer
// converts a sound to the device's rate when it loads it, so in the resampled
// scenes it mixes samples already at 44.1 kHz while ours and OpenAL Soft's
// resample as they mix. Without either peer the rows compare the resampled
// scenes with the same-rate one, ours against ours.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if KAUDIO_BENCH_OPENAL
#define AL_ALEXT_PROTOTYPES 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif

#include "kplat/sound.h"
#include "side_by_side.h"
#if KAUDIO_BENCH_SDL_MIXER
#include "sdl_mixer_peer.h"
#endif

using namespace kplat;

namespace {

constexpr uint32_t BLOCK = 512;
constexpr uint32_t OUTPUT_RATE = 44100;
const uint32_t OTHER_RATES[] = {22050, 32000, 48000, 11025};

uint32_t rateOf(int voice, bool resample) { return resample ? OTHER_RATES[voice % 4] : OUTPUT_RATE; }
int32_t panOf(int voice) { return (voice % 5 - 2) * 1000; }  // hundredths of a decibel

std::vector<int16_t> tone(int voice, uint32_t frames) {
    std::vector<int16_t> s(frames);
    for (uint32_t i = 0; i < frames; ++i) s[i] = static_cast<int16_t>(3000 * std::sin(i * 0.05 * (voice + 1)));
    return s;
}

struct Ours {
    Ours(int voices, bool resample) {
        setenv("KPLAT_AUDIO_OUTPUT", "manual", 1);
        soundCreateDevice(&device);
        soundSetCooperativeLevel(device, nullptr, SOUND_LEVEL_PRIORITY);
        for (int v = 0; v < voices; ++v) {
            const uint32_t rate = rateOf(v, resample);
            SoundBufferDesc desc{SOUND_CAPS_CTRL_VOLUME | SOUND_CAPS_CTRL_PAN, rate * 2, rate, 1, 16};
            SoundBuffer* b = nullptr;
            soundCreateBuffer(device, desc, &b);
            void* p;
            uint32_t n;
            soundLock(b, 0, 0, &p, &n, nullptr, nullptr, SOUND_LOCK_ENTIRE_BUFFER);
            const std::vector<int16_t> samples = tone(v, rate);
            std::copy(samples.begin(), samples.end(), static_cast<int16_t*>(p));
            soundUnlock(b, p, n, nullptr, 0);
            soundSetPan(b, panOf(v));
            soundPlay(b, SOUND_PLAY_LOOPING);
        }
    }
    ~Ours() { soundReleaseDevice(device); }
    void operator()() { soundRender(device, out.data(), BLOCK); }
    SoundDevice* device = nullptr;
    std::vector<int16_t> out = std::vector<int16_t>(BLOCK * 2);
};

#if KAUDIO_BENCH_OPENAL
struct OpenAl {
    OpenAl(int voices, bool resample) {
        device = alcLoopbackOpenDeviceSOFT(nullptr);
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT,           ALC_FREQUENCY,   ALCint(OUTPUT_RATE),
                                     ALC_MONO_SOURCES,         voices + 1,      0};
        context = device ? alcCreateContext(device, attributes) : nullptr;
        if (!context) return;
        alcMakeContextCurrent(context);
        buffers.resize(size_t(voices));
        sources.resize(size_t(voices));
        alGenBuffers(voices, buffers.data());
        alGenSources(voices, sources.data());
        for (int v = 0; v < voices; ++v) {
            const uint32_t rate = rateOf(v, resample);
            const std::vector<int16_t> samples = tone(v, rate);
            alBufferData(buffers[size_t(v)], AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * 2),
                         ALsizei(rate));
            const ALuint s = sources[size_t(v)];
            alSourcei(s, AL_BUFFER, ALint(buffers[size_t(v)]));
            alSourcei(s, AL_LOOPING, AL_TRUE);
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, float(v % 5 - 2) * 0.2f, 0.0f, -1.0f);
            alSourcePlay(s);
        }
    }
    ~OpenAl() {
        if (!context) return;
        alDeleteSources(ALsizei(sources.size()), sources.data());
        alDeleteBuffers(ALsizei(buffers.size()), buffers.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
    void operator()() { alcRenderSamplesSOFT(device, out.data(), BLOCK); }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> buffers, sources;
    std::vector<int16_t> out = std::vector<int16_t>(BLOCK * 2);
};
#endif

#if KAUDIO_BENCH_SDL_MIXER
// The same voices for SDL2_mixer: the pan as the gains ours gives it.
std::vector<bench::PeerVoice> peerVoices(int voices, bool resample) {
    std::vector<bench::PeerVoice> list;
    for (int v = 0; v < voices; ++v) {
        const uint32_t rate = rateOf(v, resample);
        const float attenuated = std::pow(10.0f, -std::abs(float(panOf(v))) / 2000.0f);
        list.push_back({tone(v, rate), rate, panOf(v) > 0 ? attenuated : 1.0f, panOf(v) < 0 ? attenuated : 1.0f});
    }
    return list;
}
#endif

}  // namespace

int main() {
    for (int voices : {32, 64, 128})
        for (bool resample : {false, true}) {
            const std::string what = "mix " + std::to_string(voices) + " voices" + (resample ? " resampled" : "");
            Ours ours(voices, resample);
#if KAUDIO_BENCH_OPENAL
            OpenAl peer(voices, resample);
            if (peer.context) bench::compare(what, std::ref(ours), "OpenAL Soft", std::ref(peer));
#endif
#if KAUDIO_BENCH_SDL_MIXER
            bench::SdlMixerPeer sdl(peerVoices(voices, resample), OUTPUT_RATE, BLOCK);
            if (sdl.ok())
                bench::compare(what, std::ref(ours), "SDL2_mixer", std::ref(sdl));
            else
                std::fprintf(stderr, "%s: SDL2_mixer could not be set up\n", what.c_str());
#endif
#if !KAUDIO_BENCH_OPENAL && !KAUDIO_BENCH_SDL_MIXER
            if (resample) {
                Ours sameRate(voices, false);
                bench::compare(what, std::ref(ours), "ours same rate", std::ref(sameRate));
            }
#endif
        }
    return 0;
}
