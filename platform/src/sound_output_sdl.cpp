// The SDL audio device as the sound service's output: SDL's audio thread
// calls the mixer for every period it needs.
#include <SDL.h>

#include "sound_internal.h"

namespace kplat {

namespace {

class SdlOutput final : public SoundOutput {
public:
    const char* name() const override { return "sdl"; }

    bool start(SoundDevice* device, uint32_t rate) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = rate > 32000 ? 1024 : 512;  // about 23 ms a period
        want.callback = &SdlOutput::callback;
        want.userdata = device;
        // SDL converts when the hardware wants something else.
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (id_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(id_, 0);
        return true;
    }

    void stop() override {
        if (id_ == 0) return;
        SDL_CloseAudioDevice(id_);  // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        id_ = 0;
    }

    ~SdlOutput() override { stop(); }

private:
    static void SDLCALL callback(void* userdata, Uint8* stream, int len) {
        soundMix(static_cast<SoundDevice*>(userdata), reinterpret_cast<int16_t*>(stream),
                 static_cast<uint32_t>(len) / 4u);
    }

    SDL_AudioDeviceID id_ = 0;
};

}  // namespace

std::unique_ptr<SoundOutput> makeSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace kplat
