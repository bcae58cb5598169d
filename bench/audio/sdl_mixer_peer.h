// SDL2_mixer as a peer of the mixer benchmark. SDL2_mixer has no offline
// render: it mixes in the callback it hands SDL when it opens its device. The
// peer opens that device on SDL's dummy driver, keeps the callback
// (sdl_mixer_peer.cpp stands in for SDL_OpenAudioDevice to see it) and calls it
// itself on the benchmark's thread, under the device lock as SDL's own audio
// thread would, so that its CPU time is measured as ours is.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

struct PeerVoice {
    std::vector<int16_t> samples;  // mono
    uint32_t rate;
    float left, right;  // gains
};

class SdlMixerPeer {
public:
    // Opens the device (44.1 kHz 16-bit stereo, `frames` a callback) and starts
    // every voice looping. SDL2_mixer converts each sound to the device's
    // format, rate included, when it loads it.
    SdlMixerPeer(const std::vector<PeerVoice>& voices, uint32_t outputRate, uint32_t frames);
    ~SdlMixerPeer();
    SdlMixerPeer(const SdlMixerPeer&) = delete;
    SdlMixerPeer& operator=(const SdlMixerPeer&) = delete;

    // False when the device, the callback or a sound could not be had, or the
    // first callback gave silence.
    bool ok() const { return ok_; }
    // One callback's worth of frames.
    void operator()();
    const std::vector<int16_t>& output() const { return out_; }

private:
    bool ok_ = false;
    std::vector<void*> chunks_;
    std::vector<int16_t> out_;
};

}  // namespace bench
