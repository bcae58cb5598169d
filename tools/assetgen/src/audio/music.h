// The game's music: a title theme and one theme per campaign, composed from a
// few parameters (tempo, key, mode, chord progression, drum style, instruments)
// and rendered as one seamless loop of stereo samples at synth::RATE.
#pragma once

#include <string>
#include <vector>

namespace synth {

struct Theme {
    const char* name;  // file stem in Data/Music
    double bpm;
    int root;            // MIDI note of the key's root in the bass octave
    int mode[7];         // semitones of the seven scale degrees above the root
    int progression[8];  // scale degree (0-6) of each bar's chord, repeated
    int drums;           // drum style 0-4
    int leadWave;        // 0 saw, 1 square, 2 triangle
    double brightness;   // 0-1: filter openness of pads and lead
    unsigned seed;       // melody choices
};

const std::vector<Theme>& musicThemes();

// Interleaved stereo, -1 to 1; the end flows into the start.
std::vector<double> renderTheme(const Theme& theme);

// Length of a theme in seconds (32 bars of 4 beats).
double themeSeconds(const Theme& theme);

}  // namespace synth
