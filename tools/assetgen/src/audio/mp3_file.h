// Encodes PCM to an MPEG-1 Layer III file with libmp3lame: plain frames, no
// ID3 tags and no info frame, so the game's decoder sees only audio.
#pragma once

#include <string>
#include <vector>

namespace synth {

struct Mp3Settings {
    int channels = 1;  // 1 or 2; stereo samples are interleaved left, right
    int kbps = 96;     // constant bit rate
    int quality = 2;   // LAME's algorithm quality, 0 best to 9 fastest
};

// Samples are -1 to 1 at synth::RATE. Writes the file atomically; false with a
// message on failure.
bool writeMp3(const std::string& path, const std::vector<double>& samples, const Mp3Settings& settings,
              std::string& error);

}  // namespace synth
