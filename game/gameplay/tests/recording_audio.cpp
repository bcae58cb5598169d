/*
 * Stands in for the audio library by noting each call instead of making sound. The bound functions
 * are plain function pointers without an object argument, so they find the recorder through the
 * static `current`. A recorder must therefore be alive while its binding is in use, and the one
 * constructed last receives the calls.
 */
#include "recording_audio.h"

namespace bulwark::test {

RecordingAudio* RecordingAudio::current = nullptr;

namespace {

void release() {}

KaSoundHandle createSound(KaBufferHandle buffer, uint32_t flags) {
    RecordingAudio& a = *RecordingAudio::current;
    // Handles follow the number of sounds created: the first is 1000, the third 1002. They stay
    // unique as long as `created` is not cleared.
    const KaSoundHandle handle = 1000 + a.created.size();
    a.created.push_back({handle, buffer, flags});
    a.bufferOf[handle] = buffer;
    return handle;
}

int32_t playSound(KaSoundHandle sound, uint32_t, int32_t) {
    RecordingAudio::current->played.push_back(sound);
    return 1;
}

void releaseSound(KaSoundHandle sound) { RecordingAudio::current->releasedSounds.push_back(sound); }

}  // namespace

RecordingAudio::RecordingAudio() {
    current = this;
    binding_.module = this;
    binding_.kaRelease = release;
    binding_.kaCreateSound = createSound;
    binding_.kaPlaySound = playSound;
    binding_.kaReleaseSound = releaseSound;
}

RecordingAudio::~RecordingAudio() {
    // A recorder constructed later may have taken over; it must stay in place.
    if (current == this) current = nullptr;
}

std::vector<KaBufferHandle> RecordingAudio::playedBuffers() const {
    std::vector<KaBufferHandle> out;
    for (KaSoundHandle s : played) {
        auto it = bufferOf.find(s);
        // 0 stands for a played handle that was not created here.
        out.push_back(it == bufferOf.end() ? 0 : it->second);
    }
    return out;
}

int RecordingAudio::countPlayed(KaBufferHandle buffer) const {
    int n = 0;
    for (KaBufferHandle b : playedBuffers()) n += b == buffer;
    return n;
}

}  // namespace bulwark::test
