// Small synthesis kit for the game's sounds and music: oscillators, noise,
// envelopes and filters over double-precision samples. Everything is
// deterministic: noise comes from a seeded integer generator.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr int RATE = 44100;  // Hz, of every sound and theme
inline constexpr double PI = 3.14159265358979323846;

// Equal-tempered frequency of a MIDI note number (69 = A4 = 440 Hz).
inline double noteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t nextU32() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double white() { return (nextU32() >> 8) * (2.0 / 16777216.0) - 1.0; }  // -1 to 1
    double unit() { return (nextU32() >> 8) * (1.0 / 16777216.0); }         // 0 to 1

private:
    uint32_t state_;
};

// Band-limited sawtooth and square by polyBLEP, so high notes do not alias.
class Osc {
public:
    enum Wave { SINE, SAW, SQUARE, TRIANGLE };
    explicit Osc(Wave w = SINE, double phase = 0.0) : wave_(w), phase_(phase) {}
    double next(double hz) {
        double dt = hz / RATE;
        double p = phase_;
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= 1.0;  // dt stays below 1: frequencies are audible ones
        switch (wave_) {
            case SINE: return std::sin(2.0 * PI * p);
            case SAW: return 2.0 * p - 1.0 - blep(p, dt);
            case SQUARE: {
                double v = p < 0.5 ? 1.0 : -1.0;
                double q = p + 0.5;
                if (q >= 1.0) q -= 1.0;
                return v + blep(p, dt) - blep(q, dt);
            }
            case TRIANGLE: return 1.0 - 4.0 * std::fabs(p - 0.5);
        }
        return 0.0;
    }

private:
    static double blep(double t, double dt) {
        if (dt <= 0.0) return 0.0;
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    Wave wave_;
    double phase_;
};

// Topology-preserving state-variable filter: low, band and high pass outputs.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    // The coefficients follow the cutoff at a control rate of one update every 16
    // samples: the sweeps here are slow next to that, and tan() is costly.
    Out process(double x, double cutoffHz, double q) {
        if (countdown_-- <= 0) {
            countdown_ = 15;
            cutoffHz = std::fmin(std::fmax(cutoffHz, 10.0), RATE * 0.45);
            double g = std::tan(PI * cutoffHz / RATE);
            k_ = 1.0 / q;
            g_ = g;
            a1_ = 1.0 / (1.0 + g * (g + k_));
        }
        double g = g_, k = k_, a1 = a1_;
        double v3 = x - ic2_;
        double v1 = a1 * ic1_ + g * a1 * v3;
        double v2 = ic2_ + g * v1;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, x - k * v1 - v2};
    }

private:
    double ic1_ = 0.0, ic2_ = 0.0;
    double g_ = 0.0, k_ = 1.0, a1_ = 1.0;
    int countdown_ = 0;
};

class OnePole {
public:
    double lowpass(double x, double cutoffHz) {
        double a = 1.0 - std::exp(-2.0 * PI * cutoffHz / RATE);
        z_ += a * (x - z_);
        return z_;
    }
    double highpass(double x, double cutoffHz) { return x - lowpass(x, cutoffHz); }

private:
    double z_ = 0.0;
};

// Attack-decay-sustain-release in seconds; value at time t of a note held for
// `hold` seconds.
struct Adsr {
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.2;
    double at(double t, double hold) const {
        auto held = [&](double u) {
            if (u < attack) return u / attack;
            u -= attack;
            if (u < decay) return 1.0 + (sustain - 1.0) * (u / decay);
            return sustain;
        };
        if (t < hold) return held(t);
        double r = t - hold;
        if (r >= release) return 0.0;
        return held(hold) * (1.0 - r / release);
    }
    double length(double hold) const { return hold + release; }
};

inline double expDecay(double t, double seconds) { return std::exp(-t / seconds); }

// exp(-t / seconds) sample by sample, by one multiplication each.
class Decay {
public:
    explicit Decay(double seconds) : k_(std::exp(-1.0 / (seconds * RATE))) {}
    double next() {
        double v = v_;
        v_ *= k_;
        return v;
    }

private:
    double v_ = 1.0, k_;
};

// Smooth 0-to-1 ramp over [a, b].
inline double smooth(double t, double a, double b) {
    if (t <= a) return 0.0;
    if (t >= b) return 1.0;
    double x = (t - a) / (b - a);
    return x * x * (3.0 - 2.0 * x);
}

// Fades the first and last `seconds` linearly, so a sound starts and ends at zero.
void fadeEdges(std::vector<double>& samples, int channels, double seconds);

// Scales so that the peak is `peak` (0 to 1) and applies a gentle tanh limiter.
void normalise(std::vector<double>& samples, double peak);

}  // namespace synth
