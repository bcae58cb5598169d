/*
 * Runs SDL2_mixer's mixing callback on the caller's thread. Opening the mixer in the constructor
 * reaches the SDL_OpenAudioDevice defined here, which stores the callback, its user data and the
 * device id in file globals and opens the real device with a silent callback. Each voice then
 * becomes an in-memory WAV, is loaded and loops on its own channel. Every later call runs the
 * stored callback into out_. Since the globals hold one device, only one peer may exist at a time.
 */
#include "sdl_mixer_peer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

SDL_AudioCallback g_callback = nullptr;
void* g_userdata = nullptr;
SDL_AudioDeviceID g_device = 0;

// What SDL's own audio thread plays meanwhile: silence.
void SDLCALL silence(void*, Uint8* stream, int len) { std::memset(stream, 0, size_t(len)); }

// A mono 16-bit WAV file in memory, for SDL2_mixer's loader.
std::vector<uint8_t> waveFile(const std::vector<int16_t>& samples, uint32_t rate) {
    const uint32_t data = uint32_t(samples.size() * 2);
    std::vector<uint8_t> w(44 + data);
    auto put32 = [&w](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) w[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    auto put16 = [&w](size_t at, uint16_t v) {
        w[at] = uint8_t(v);
        w[at + 1] = uint8_t(v >> 8);
    };
    std::memcpy(w.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44100 samples give 88200 data bytes and a
    // size of 88236.
    put32(4, 36 + data);
    std::memcpy(w.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(w.data() + 36, "data", 4);
    put32(40, data);
    for (size_t i = 0; i < samples.size(); ++i) put16(44 + 2 * i, uint16_t(samples[i]));
    return w;
}

}  // namespace

// Stands in for SDL's function when SDL2_mixer opens its device: keeps the
// mixing callback and gives SDL a silent one instead.
extern "C" __attribute__((visibility("default"))) SDL_AudioDeviceID SDLCALL SDL_OpenAudioDevice(
    const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowed_changes) {
    using Open = SDL_AudioDeviceID(SDLCALL*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    // RTLD_NEXT skips this definition and finds SDL's own; an ordinary lookup could return this
    // function and recurse.
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    if (!real || !desired) return 0;
    SDL_AudioSpec quiet = *desired;
    if (desired->callback) {
        g_callback = desired->callback;
        g_userdata = desired->userdata;
        quiet.callback = silence;
        quiet.userdata = nullptr;
    }
    g_device = real(device, iscapture, &quiet, obtained, allowed_changes);
    return g_device;
}

namespace bench {

SdlMixerPeer::SdlMixerPeer(const std::vector<PeerVoice>& voices, uint32_t outputRate, uint32_t frames)
    : out_(size_t(frames) * 2) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    // Clears what an earlier peer left, so the check below only passes if this opening supplied a
    // callback.
    g_callback = nullptr;
    if (Mix_OpenAudioDevice(int(outputRate), AUDIO_S16SYS, 2, int(frames), nullptr, 0) != 0) return;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!g_callback || !Mix_QuerySpec(&rate, &format, &channels) || rate != int(outputRate) || channels != 2 ||
        format != AUDIO_S16SYS)
        return;
    Mix_AllocateChannels(int(voices.size()));
    for (size_t v = 0; v < voices.size(); ++v) {
        // wave may go at the end of each pass, because loading converts the samples into memory
        // the chunk owns.
        const std::vector<uint8_t> wave = waveFile(voices[v].samples, voices[v].rate);
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wave.data(), int(wave.size())), 1);
        if (!chunk) return;
        chunks_.push_back(chunk);
        const int channel = int(v);
        // Both at 255 is no panning effect at all, as a centred voice of ours.
        Mix_SetPanning(channel, Uint8(255 * voices[v].left + 0.5f), Uint8(255 * voices[v].right + 0.5f));
        if (Mix_PlayChannel(channel, chunk, -1) != channel) return;
    }
    // It must be heard: silence would mean the callback mixed nothing.
    (*this)();
    // Each early return above leaves ok_ false; only a nonzero sample sets it.
    for (int16_t s : out_) ok_ = ok_ || s != 0;
}

SdlMixerPeer::~SdlMixerPeer() {
    if (g_device) {
        // Playback stops before the chunks it reads are freed, and the chunks go before the mixer
        // closes.
        Mix_HaltChannel(-1);
        for (void* chunk : chunks_) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
        Mix_CloseAudio();
        g_device = 0;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerPeer::operator()() {
    SDL_LockAudioDevice(g_device);
    // The length is in bytes: 512 frames are 1024 samples, so 2048.
    g_callback(g_userdata, reinterpret_cast<Uint8*>(out_.data()), int(out_.size() * 2));
    SDL_UnlockAudioDevice(g_device);
}

}  // namespace bench
