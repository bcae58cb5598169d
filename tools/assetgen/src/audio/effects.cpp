/*
 * Synthesises seven short mono effects sample by sample and lists them by name in a table. Each
 * render function mixes oscillators and filtered noise under decaying envelopes, then calls
 * normalise, so the weights in a mix matter only relative to one another and the final peak sets
 * the level. Oscillators, filters and seeded noise are created anew in each call, so a sound comes
 * out the same every time. renderEffect calls the table's function pointer and then fades the
 * edges.
 */
#include "audio/effects.h"

#include "audio/synth.h"

namespace synth {
namespace {

// The samples start at zero, which item relies on because it adds its notes into them; a fraction
// of a sample is dropped.
std::vector<double> buffer(double seconds) { return std::vector<double>(static_cast<size_t>(seconds * RATE)); }

// A short bright tick with a soft body: the menu click.
std::vector<double> button() {
    auto out = buffer(0.07);
    Osc tone(Osc::SINE), body(Osc::TRIANGLE);
    Noise noise(11);
    Svf hp;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / RATE;
        double click = hp.process(noise.white(), 3000, 0.7).high * expDecay(t, 0.003);
        double ping = tone.next(2400 - 900 * smooth(t, 0, 0.02)) * expDecay(t, 0.012);
        double knock = body.next(520) * expDecay(t, 0.018);
        out[i] = 0.5 * click + 0.5 * ping + 0.35 * knock;
    }
    normalise(out, 0.7);
    return out;
}

// A crack, a pressure wave and a low thump.
std::vector<double> cannon() {
    auto out = buffer(0.65);
    Noise noise(22);
    Svf body, crack;
    Osc thump(Osc::SINE);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / RATE;
        // One noise sample feeds both filters, so crack and body are two bands of the same burst.
        double n = noise.white();
        double c = crack.process(n, 2500, 0.8).high * expDecay(t, 0.008);
        double b = body.process(n, 200 + 2200 * expDecay(t, 0.05), 1.1).low * expDecay(t, 0.16);
        double th = thump.next(45 + 120 * expDecay(t, 0.035)) * expDecay(t, 0.12);
        out[i] = 0.7 * c + 1.1 * b + 0.9 * th;
    }
    normalise(out, 0.95);
    return out;
}

// Ignition pop, then a rushing exhaust that rises and fades.
std::vector<double> missile() {
    auto out = buffer(0.9);
    Noise noise(33);
    Svf rush, rumble;
    Osc whine(Osc::SAW);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / RATE;
        double n = noise.white();
        // The attack ramp shapes only the rush and the whine; rumble and pop start at full level,
        // so the ignition is heard before the exhaust builds up.
        double env = smooth(t, 0.0, 0.03) * expDecay(t, 0.32);
        double r = rush.process(n, 500 + 2800 * smooth(t, 0.0, 0.5), 1.6).band * env;
        double lo = rumble.process(n, 140, 0.9).low * expDecay(t, 0.25);
        double w = whine.next(300 + 500 * smooth(t, 0.0, 0.6)) * 0.12 * env;
        double pop = noise.white() * expDecay(t, 0.006);
        out[i] = 1.2 * r + 1.4 * lo + w + 0.5 * pop;
    }
    normalise(out, 0.9);
    return out;
}

// A falling, buzzing zap.
std::vector<double> blaster() {
    auto out = buffer(0.24);
    Osc a(Osc::SQUARE), b(Osc::SAW, 0.3), mod(Osc::SINE);
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / RATE;
        double f = 260 + 1500 * expDecay(t, 0.045);
        // The modulator swings a's frequency by up to 30 percent: at the start f is 1760 Hz, so a
        // moves between 1232 and 2288 Hz.
        double m = mod.next(f * 1.5) * 0.3;
        double s = 0.6 * a.next(f * (1.0 + m)) + 0.4 * b.next(f * 1.01);
        double env = smooth(t, 0, 0.003) * expDecay(t, 0.07);
        out[i] = filter.process(s, 600 + 5000 * expDecay(t, 0.06), 2.0).low * env;
    }
    normalise(out, 0.8);
    return out;
}

// A charging warble that bursts into a deep, torn discharge.
std::vector<double> disruptor() {
    auto out = buffer(0.85);
    Osc carrier(Osc::SINE), mod(Osc::SINE), grit(Osc::SAW);
    Noise noise(44);
    Svf filter, noiseBand;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / RATE;
        double charge = smooth(t, 0.0, 0.12);
        double f = 70 + 180 * expDecay(t, 0.2);
        // Once charge is 1 the modulation reaches 480 Hz either way, more than f, so the frequency
        // can turn negative and the phase run backwards. A sine accepts a phase below zero; the
        // saw and square formulas expect 0 to 1.
        double fm = carrier.next(f + 240 * mod.next(f * 2.01) * (1.0 + charge));
        double g = grit.next(f * 0.5 + 9 * std::sin(2 * PI * 13 * t));
        double n = noiseBand.process(noise.white(), 900 * expDecay(t, 0.3) + 200, 1.5).band;
        double env = charge * expDecay(t, 0.3);
        double s = 0.8 * fm + 0.5 * g + 1.2 * n;
        out[i] = filter.process(s, 400 + 3500 * expDecay(t, 0.15), 1.4).low * env;
    }
    normalise(out, 0.95);
    return out;
}

// A heavy blast: several overlapping bursts, a low rumble and falling debris.
std::vector<double> tankExplosion() {
    auto out = buffer(1.7);
    Noise noise(55), bursts(56);
    Svf body, crackle;
    Osc boom(Osc::SINE);
    const double starts[] = {0.0, 0.06, 0.17, 0.33};
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / RATE;
        double n = noise.white();
        double env = 0.0;
        // The tails of earlier bursts add up: at t = 0.33 env is 0.16 + 0.55 * (0.22 + 0.41 + 1),
        // about 1.06.
        for (double s : starts)
            if (t >= s) env += expDecay(t - s, 0.18) * (s == 0.0 ? 1.0 : 0.55);
        double b = body.process(n, 120 + 3000 * expDecay(t, 0.12), 0.9).low * env;
        double c = 0.0;
        // A chance per sample: 0.004 at 44100 Hz is about 176 clicks a second at first and 65
        // after half a second. The separate generator keeps these draws from altering the body's
        // noise.
        if (bursts.unit() < 0.004 * expDecay(t, 0.5)) c = bursts.white() * 2.0;
        double cr = crackle.process(c, 2500, 2.0).band;
        double lo = boom.next(30 + 50 * expDecay(t, 0.25)) * expDecay(t, 0.5);
        out[i] = 1.2 * b + 0.6 * cr + 0.9 * lo;
    }
    normalise(out, 0.95);
    return out;
}

// Two bright rising bell notes: something good was picked up.
std::vector<double> item() {
    auto out = buffer(0.42);
    struct Note {
        double start, hz;
    } notes[] = {{0.0, 1046.5}, {0.08, 1568.0}};
    for (const auto& n : notes) {
        Osc a(Osc::SINE), b(Osc::SINE), c(Osc::SINE);
        for (size_t i = static_cast<size_t>(n.start * RATE); i < out.size(); ++i) {
            // Time restarts at each note's onset, so the second note gets its own attack over the
            // first one's tail.
            double t = double(i) / RATE - n.start;
            double env = smooth(t, 0, 0.004) * expDecay(t, 0.12);
            out[i] += env * (a.next(n.hz) + 0.4 * b.next(n.hz * 2.76) * expDecay(t, 0.05) +
                             0.25 * c.next(n.hz * 5.4) * expDecay(t, 0.02));
        }
    }
    normalise(out, 0.75);
    return out;
}

}  // namespace

std::vector<double> renderEffect(const Effect& effect) {
    std::vector<double> samples = effect.render();
    fadeEdges(samples, 1, 0.004);
    return samples;
}

const std::vector<Effect>& soundEffects() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Effect> effects = {
        {"button", button},   {"cannon", cannon},       {"missile", missile},
        {"blaster", blaster}, {"disruptor", disruptor}, {"tank_explosion", tankExplosion},
        {"item", item},
    };
    return effects;
}

}  // namespace synth
