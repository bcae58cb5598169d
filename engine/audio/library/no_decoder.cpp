// Built only while the tree has no MPEG decoder (engine/audio/mpeg): MPEG
// files then fail to load as if they were unreadable, and streams, which need
// the decoder, cannot be created.
#include "kaudio_state.h"
#include "ksound.h"

bool KSoundBuffer::loadMpeg(const std::string&, bool) { return false; }

void kaReleaseAllStreams() {}

extern "C" {
KA_API int32_t kaCreateStream(uint32_t, const char*) { return 0; }
KA_API void kaReleaseStream(uint32_t) {}
KA_API int32_t kaExecuteStream(uint32_t, int32_t) { return 0; }
KA_API void kaStopStream(uint32_t) {}
KA_API void kaRestartStream(uint32_t) {}
KA_API int32_t kaGetStreamStatus(uint32_t, KaSoundInfo*) { return 0; }
KA_API void kaGetStreamPos(uint32_t, uint32_t*, uint32_t*) {}
KA_API int32_t kaSetStreamPos(uint32_t, uint32_t) { return 0; }
KA_API void kaSetStreamVolume(uint32_t, float) {}
KA_API int32_t kaSwitchStream(uint32_t, const char*) { return 0; }
}
