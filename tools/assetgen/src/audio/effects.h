// The game's seven sound effects, synthesised mono at synth::RATE.
#pragma once

#include <string>
#include <vector>

namespace synth {

struct Effect {
    const char* name;  // file stem in Data/Sound
    std::vector<double> (*render)();
};

// button, cannon, missile, blaster, disruptor, tank_explosion, item.
const std::vector<Effect>& soundEffects();

// The effect's samples, faded in and out over a few milliseconds.
std::vector<double> renderEffect(const Effect& effect);

}  // namespace synth
