/*
 * Finishing steps for rendered buffers, both working in place: one sets the loudness, the other
 * silences the edges.
 */
#include "audio/synth.h"

#include <algorithm>

namespace synth {

void normalise(std::vector<double>& samples, double peak) {
    double max = 0.0;
    for (double s : samples) max = std::max(max, std::fabs(s));
    // Silence would otherwise be divided by zero.
    if (max <= 0.0) return;
    // Drive into tanh a little for loudness, then bring the peak to the target.
    const double drive = 1.3;
    double top = std::tanh(drive);
    // The loudest sample lands exactly on peak, while one at half its level comes out at about
    // 0.66 of peak.
    for (double& s : samples) s = std::tanh(drive * s / max) / top * peak;
}

void fadeEdges(std::vector<double>& samples, int channels, double seconds) {
    size_t frames = samples.size() / static_cast<size_t>(channels);
    // Capped at half the buffer so the fades never overlap.
    size_t n = std::min(frames / 2, static_cast<size_t>(seconds * RATE));
    for (size_t i = 0; i < n; ++i) {
        double g = double(i) / double(n);
        for (int c = 0; c < channels; ++c) {
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] *= g;
            samples[(frames - 1 - i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] *= g;
        }
    }
}

}  // namespace synth
