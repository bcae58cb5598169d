// recording_audio.h - an audio library double that records sounds created and played.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "audio_binding.h"

namespace bulwark::test {

class RecordingAudio {
public:
    struct Created {
        KaSoundHandle sound;
        KaBufferHandle buffer;
        uint32_t flags;
    };

    RecordingAudio();
    ~RecordingAudio();
    const AudioBinding& binding() const { return binding_; }

    // Buffers of the sounds played, in order.
    std::vector<KaBufferHandle> playedBuffers() const;
    int countPlayed(KaBufferHandle buffer) const;

    std::vector<Created> created;
    std::vector<KaSoundHandle> played;
    std::vector<KaSoundHandle> releasedSounds;
    std::map<KaSoundHandle, KaBufferHandle> bufferOf;

    static RecordingAudio* current;

private:
    AudioBinding binding_;
};

}  // namespace bulwark::test
