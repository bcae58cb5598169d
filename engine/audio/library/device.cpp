// The device: kaInitAudio, kaRelease, kaGetVersion and kaGetValue.
#include <cstring>
#include <string>

#include "kaudio_state.h"
#include "kplat/user_files.h"

using namespace kplat;

namespace {

const char KA_BANNER[] = "Kestrel 3D Audio Library v1.1 (DX7)";
const char KA_CREDIT[] = "Kestrel engine audio: MPEG Layer III decoding, streamed music, 3D sound.";

static_assert(sizeof(KA_BANNER) <= sizeof(KaVersionInfo::banner));
static_assert(sizeof(KA_CREDIT) <= sizeof(KaVersionInfo::credit));

}  // namespace

extern "C" {

KA_API int32_t kaInitAudio(uint32_t flags, void* window) {
    KAudioState& s = kaState();
    // A second call without kaRelease would leak the first device and every
    // buffer made on it: end them first.
    if (s.g_lpDS) kaRelease();

    // Without a folder of its own (the system did not say) the log goes to the
    // current folder rather than to the root.
    std::string folder = s.libraryDirectory.empty() ? std::string(".") : s.libraryDirectory;
    s.log.setPathOnly(kplat::libraryLogPath(folder, "kestrel_log.txt").c_str());
    s.log.write("Initialize Audio Library...");
    s.log.write(KA_BANNER);
    s.effectsEnabled = false;
    s.log.write("Audio Effects : Disabled");

    if (soundCreateDevice(&s.g_lpDS) != SOUND_OK) {
        s.g_lpDS = nullptr;
        s.log.writeShortError("ERROR : Can't create DirectSound object");
        return 0;
    }
    // No window (or no foreground window) means the desktop, which the
    // platform takes as a null window.
    if (soundSetCooperativeLevel(s.g_lpDS, window, SOUND_LEVEL_PRIORITY) != SOUND_OK) {
        s.log.writeShortError("ERROR : Can't set DirectSound priority level");
        return 0;
    }
    SoundBufferDesc primaryDesc;
    primaryDesc.flags = SOUND_CAPS_PRIMARY | ((flags & KA_INIT_3D) ? SOUND_CAPS_CTRL_3D : 0);
    SoundBuffer* primary = nullptr;
    if (soundCreateBuffer(s.g_lpDS, primaryDesc, &primary) != SOUND_OK) {
        s.log.writeShortError("ERROR : Can't create primary sound buffer");
        return 0;
    }
    if (flags & KA_INIT_3D) {
        if (soundGetListener(primary, &s.listener) != SOUND_OK) {
            s.listener = nullptr;
            s.log.writeShortError("ERROR : Can't create DirectSound3DListerner object");
        } else {
            s.log.write("Create 3D Listener...OK");
        }
    }
    uint32_t rate = (flags & KA_INIT_LOWRATE) ? 22050 : 44100;
    if (soundSetFormat(primary, rate, 2, 16) == SOUND_OK)
        s.log.write("Set Audio Format...OK");
    else
        s.log.writeShortError("ERROR : Can't set primary sound buffer format");
    soundReleaseBuffer(primary);  // the listener belongs to the device
    return 1;
}

KA_API void kaRelease(void) {
    KAudioState& s = kaState();
    s.sounds.releaseAll();
    s.soundBuffers.releaseAll();
    s.managedSounds.releaseAll();
    kaReleaseAllStreams();
    s.listener = nullptr;
    soundReleaseDevice(s.g_lpDS);
    s.g_lpDS = nullptr;
}

KA_API uint32_t kaGetVersion(KaVersionInfo* info) {
    if (info) {
        info->versionCode = KA_VERSION_CODE;
        info->platformCode = KA_PLATFORM_CODE;
        std::memcpy(info->banner, KA_BANNER, sizeof KA_BANNER);
        std::memcpy(info->credit, KA_CREDIT, sizeof KA_CREDIT);
    }
    return KA_VERSION_CODE;
}

KA_API uintptr_t kaGetValue(uint32_t key) { return key == 0 ? reinterpret_cast<uintptr_t>(kaState().g_lpDS) : 0; }

}  // extern "C"
