// The sound device: output selection, cooperative level, the primary buffer's
// format, manual rendering and the process-wide failure hook.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "kplat/testing.h"
#include "sound_internal.h"

namespace kplat {

namespace {

// Creates and tears down the sound device and picks the output that pulls mixed audio from it. An
// environment variable selects the output, which is started once the device is complete and
// stopped before anything it reads is freed. With the manual output nothing runs on its own, and
// the caller pulls frames through soundRender. This mask of failure bits is shared by the whole
// process and is tested at chosen points, so that tests can force error results.
std::atomic<uint32_t> g_failures{SOUND_FAIL_NONE};

class ManualOutput final : public SoundOutput {
public:
    const char* name() const override { return "manual"; }
    bool start(SoundDevice*, uint32_t) override { return true; }
    void stop() override {}
};

std::unique_ptr<SoundOutput> chooseOutput() {
    const char* choice = std::getenv("KPLAT_AUDIO_OUTPUT");
    std::string text = choice ? choice : "";
    if (text.empty() || text == "sdl") return makeSdlOutput();
    if (text == "null") return makeNullOutput();
    if (text == "manual") return std::make_unique<ManualOutput>();
    // The prefix is 8 characters long, so "capture:out.wav" passes on "out.wav", while "capture:"
    // alone names no file and is refused like an unknown output.
    if (text.rfind("capture:", 0) == 0 && text.size() > 8) return makeCaptureOutput(text.c_str() + 8);
    return nullptr;  // an unknown output is an error, not a silent default
}

}  // namespace

namespace {
SoundResult createDevice(SoundDevice** device);
}  // namespace

bool soundShouldFail(uint32_t which) { return (g_failures.load(std::memory_order_relaxed) & which) != 0; }

void soundSetFailures(uint32_t failures) { g_failures.store(failures, std::memory_order_relaxed); }

float soundGainOf(int32_t hundredthsDb) {
    if (hundredthsDb <= SOUND_VOLUME_MIN) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    // Amplitude is 10^(dB/20), and the input counts hundredths, hence 2000: -600 gives 10^-0.3,
    // about 0.5, and -2000 gives 0.1.
    return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

SoundResult soundCreateDevice(SoundDevice** device) {
    if (!device) return SOUND_ERR_INVALID_PARAM;
    *device = nullptr;
    if (soundShouldFail(SOUND_FAIL_CREATE_DEVICE)) return SOUND_ERR_NO_DEVICE;
    try {
        return createDevice(device);
    } catch (const std::exception&) {  // out of memory, or no thread for the output
        return SOUND_ERR_OUT_OF_MEMORY;
    }
}

namespace {

SoundResult createDevice(SoundDevice** device) {
    auto created = std::make_unique<SoundDevice>();
    created->listener.device = created.get();
    created->output = chooseOutput();
    if (!created->output) return SOUND_ERR_NO_DEVICE;
    created->manual = std::strcmp(created->output->name(), "manual") == 0;
    // Started last, because an output may call the mixer from its own thread before start returns.
    // On failure the unique_ptr destroys the device.
    if (!created->output->start(created.get(), created->rate)) return SOUND_ERR_NO_DEVICE;
    *device = created.release();
    return SOUND_OK;
}

}  // namespace

void soundReleaseDevice(SoundDevice* device) {
    if (!device) return;
    // No mixer call runs after stop returns, so voices can be freed. The loop takes no lock of its
    // own, since soundReleaseBuffer locks the same non-recursive mutex.
    device->output->stop();
    // Buffers the caller forgot die with the device; their handles are dead.
    while (device->voiceCount > 0) soundReleaseBuffer(device->voices[device->voiceCount - 1]);
    delete device;
}

SoundResult soundSetCooperativeLevel(SoundDevice* device, void*, uint32_t level) {
    if (!device) return SOUND_ERR_INVALID_PARAM;
    if (soundShouldFail(SOUND_FAIL_COOPERATIVE_LEVEL)) return SOUND_ERR_GENERIC;
    if (level < SOUND_LEVEL_NORMAL || level > SOUND_LEVEL_WRITEPRIMARY) return SOUND_ERR_INVALID_PARAM;
    std::lock_guard lock(device->mutex);
    device->level = level;
    return SOUND_OK;
}

uint32_t soundDeviceRate(SoundDevice* device) {
    if (!device) return 0;
    std::lock_guard lock(device->mutex);
    return device->rate;
}

const char* soundOutputName(SoundDevice* device) { return device ? device->output->name() : ""; }

SoundResult soundRender(SoundDevice* device, int16_t* out, uint32_t frames) {
    if (!device || (!out && frames)) return SOUND_ERR_INVALID_PARAM;
    if (!device->manual) return SOUND_ERR_INVALID_CALL;
    // soundMix takes the device mutex itself, so it must not be held here.
    soundMix(device, out, frames);
    return SOUND_OK;
}

SoundResult soundSetFormat(SoundBuffer* primary, uint32_t rate, uint16_t channels, uint16_t bitsPerSample) {
    if (!primary || !primary->primary) return SOUND_ERR_INVALID_CALL;
    if (soundShouldFail(SOUND_FAIL_SET_FORMAT)) return SOUND_ERR_GENERIC;
    if (rate < 8000 || rate > 192000 || (channels != 1 && channels != 2) || bitsPerSample != 16)
        return SOUND_ERR_BAD_FORMAT;
    SoundDevice* device = primary->device;
    {
        // This scope ends before the output is stopped. Stopping waits for the audio thread, which
        // may be waiting for this mutex inside soundMix, so holding it across the stop could
        // deadlock.
        std::lock_guard lock(device->mutex);
        if (device->level < SOUND_LEVEL_PRIORITY) return SOUND_ERR_INVALID_CALL;
        if (device->rate == rate) return SOUND_OK;
    }
    // The output is restarted at the new rate; voices keep their positions.
    device->output->stop();
    {
        std::lock_guard lock(device->mutex);
        device->rate = rate;
    }
    if (!device->output->start(device, rate)) return SOUND_ERR_GENERIC;
    return SOUND_OK;
}

// Simulates the loss of sound memory. Voices stop but keep their positions, and soundPlay refuses
// them until soundRestore clears the flag.
void soundLoseBuffers(SoundDevice* device) {
    if (!device) return;
    std::lock_guard lock(device->mutex);
    for (uint32_t i = 0; i < device->voiceCount; ++i) {
        SoundBuffer* buffer = device->voices[i];
        buffer->lost = true;
        buffer->playing = false;
        buffer->looping = false;
    }
}

}  // namespace kplat
