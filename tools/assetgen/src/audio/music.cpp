/*
 * Composes a 32-bar loop from a Theme and renders it to interleaved stereo. Composer walks the
 * bars, turns scale degrees into MIDI notes and lets small instrument methods add their samples
 * into a shared Loop, whose indices wrap at the end. Each channel then gets its own reverb, and
 * the two are interleaved, normalised together and faded at the edges. The result depends only on
 * the theme, because the random choices and the drum noise come from one generator seeded by it.
 */
#include "audio/music.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/synth.h"

namespace synth {
namespace {

// The limits in sectionOf and the bar numbers in drums and melody are written for this length and
// must change with it.
constexpr int BARS = 32;
constexpr int STEPS = 16;  // sixteenth notes per bar

// Bars 0-3 intro, 4-11 groove, 12-19 melody, 20-27 groove with melody, 28-31 outro.
enum Section { INTRO, GROOVE, MELODY, FULL, OUTRO };
Section sectionOf(int bar) {
    if (bar < 4) return INTRO;
    if (bar < 12) return GROOVE;
    if (bar < 20) return MELODY;
    if (bar < 28) return FULL;
    return OUTRO;
}

// A stereo buffer whose indices wrap, so that note tails and echoes from the end
// of the loop sound at its start.
class Loop {
public:
    explicit Loop(size_t frames) : left_(frames), right_(frames) {}
    size_t frames() const { return left_.size(); }
    struct Pan {
        double left, right;
    };
    // Maps p to an angle from 0 to a quarter turn, so the squares of the two gains add up to 1:
    // the centre gives 0.707 on each side.
    static Pan pan(double p) {  // -1 left to 1 right, constant power
        double a = (p + 1.0) * 0.25 * PI;
        return {std::cos(a), std::sin(a)};
    }
    void add(size_t i, double v, Pan p) {
        // A single subtraction is enough only while i is below twice the loop length.
        if (i >= left_.size()) i -= left_.size();  // notes end at most one loop late
        left_[i] += v * p.left;
        right_[i] += v * p.right;
    }
    std::vector<double>& left() { return left_; }
    std::vector<double>& right() { return right_; }

private:
    std::vector<double> left_, right_;
};

const Loop::Pan CENTRE = Loop::pan(0.0), SNARE_PAN = Loop::pan(0.1), TOM_PAN = Loop::pan(-0.2);

// Writes one theme into one Loop. It keeps references to both, so they must outlive it, and
// compose adds to what the loop already holds, so it should run once per loop.
class Composer {
public:
    Composer(const Theme& theme, Loop& loop) : t_(theme), loop_(loop), beat_(60.0 / theme.bpm), rng_(theme.seed) {}

    void compose() {
        for (int bar = 0; bar < BARS; ++bar) {
            Section s = sectionOf(bar);
            // The progression covers eight bars and repeats, so bar 12 uses entry 4.
            int degree = t_.progression[bar % 8];
            pads(bar, degree, s);
            bass(bar, degree, s);
            if (s == GROOVE || s == FULL) arpeggio(bar, degree, s);
            if (s != INTRO) drums(bar, s);
        }
        // Draws from the same rng_ as the snare and hat noise and runs after them, so changing a
        // drum pattern or the length of a snare or hat also changes the tune.
        melody();
    }

private:
    // Times are in seconds from the loop's start. At 96 bpm a beat lasts 0.625 s, a bar 2.5 s and
    // a step 0.15625 s, which at() rounds to 6891 samples.
    double barStart(int bar) const { return bar * 4 * beat_; }
    double step() const { return beat_ / 4.0; }
    size_t at(double seconds) const { return static_cast<size_t>(std::lrint(seconds * RATE)); }

    // MIDI note of scale degree d (may exceed 6 or be negative) above the root.
    int scaleNote(int d) const {
        // Integer division truncates towards zero, so negative degrees are shifted by 6 to round
        // down. For d = -1 the octave is -1 and idx 6, the seventh degree an octave lower; plain d
        // / 7 would give idx -1, outside mode.
        int octave = (d >= 0 ? d / 7 : (d - 6) / 7);
        int idx = d - octave * 7;
        return t_.root + 12 * octave + t_.mode[idx];
    }

    // --- instruments -------------------------------------------------------

    void pad(double start, double length, int note, double gain, double pan) {
        const Loop::Pan panGains = Loop::pan(pan);
        // The 0.9 s release runs on into the next bar, so neighbouring chords blend. At 96 bpm a
        // pad is held for 2.45 s and sounds for 3.35 s, 0.85 s past the barline.
        Adsr env{0.35, 0.6, 0.75, 0.9};
        // The different start phases keep the three saws from jumping together at the onset.
        Osc a(Osc::SAW, 0.0), b(Osc::SAW, 0.33), c(Osc::SAW, 0.71);
        Svf filter;
        double hz = noteHz(note);
        size_t n = at(env.length(length));
        size_t s0 = at(start);
        double cut = 0.0;
        for (size_t i = 0; i < n; ++i) {
            double tt = double(i) / RATE;
            // The first two saws lie 0.4 percent either side of the note, which makes a slow beat:
            // at 220 Hz they differ by 1.76 Hz.
            double v = a.next(hz * 0.996) + b.next(hz * 1.004) + 0.6 * c.next(hz * 2.0);
            // Recomputed every 64 samples because sin is costly and the sweep takes 4 s. The
            // filter reads its cutoff every 16th sample, so a new value takes effect at once.
            // Using start + tt rather than tt keeps all pads on the same sweep.
            if (i % 64 == 0) cut = 500 + 1400 * t_.brightness + 300 * std::sin(2 * PI * 0.25 * (start + tt));
            v = filter.process(v, cut, 0.8).low * env.at(tt, length);
            loop_.add(s0 + i, v * gain, panGains);
        }
    }

    void bassNote(double start, double length, int note, double gain) {
        Adsr env{0.004, 0.15, 0.6, 0.08};
        Osc saw(Osc::SAW), sub(Osc::SINE);
        Svf filter;
        double hz = noteHz(note);
        size_t n = at(env.length(length)), s0 = at(start);
        // A Decay counts time by its calls, so next() must be called exactly once per sample.
        Decay sweep(0.07);
        for (size_t i = 0; i < n; ++i) {
            double tt = double(i) / RATE;
            double v = 0.7 * saw.next(hz) + 0.8 * sub.next(hz * 0.5);
            v = filter.process(v, 220 + 1400 * sweep.next(), 1.3).low * env.at(tt, length);
            loop_.add(s0 + i, v * gain, CENTRE);
        }
    }

    void pluck(double start, int note, double gain, double pan) {
        const Loop::Pan panGains = Loop::pan(pan);
        Osc sq(Osc::SQUARE), saw(Osc::SAW, 0.5);
        Svf filter;
        double hz = noteHz(note);
        size_t n = at(0.45), s0 = at(start);
        Decay amp(0.12), sweep(0.08);
        for (size_t i = 0; i < n; ++i) {
            double tt = double(i) / RATE;
            double v = 0.6 * sq.next(hz) + 0.4 * saw.next(hz * 1.003);
            // Decay starts at 1, so the 3 ms ramp supplies the attack.
            double env = smooth(tt, 0, 0.003) * amp.next();
            v = filter.process(v, 700 + 4200 * t_.brightness * sweep.next(), 1.8).low * env;
            loop_.add(s0 + i, v * gain, panGains);
        }
    }

    void leadNote(double start, double length, int note, double gain, double pan) {
        const Loop::Pan panGains = Loop::pan(pan);
        Adsr env{0.02, 0.25, 0.65, 0.22};
        // Values other than 0 and 1 select the triangle.
        Osc::Wave w = t_.leadWave == 0 ? Osc::SAW : t_.leadWave == 1 ? Osc::SQUARE : Osc::TRIANGLE;
        Osc a(w), b(Osc::TRIANGLE, 0.25), vib(Osc::SINE);
        Svf filter;
        double hz = noteHz(note);
        size_t n = at(env.length(length)), s0 = at(start);
        for (size_t i = 0; i < n; ++i) {
            double tt = double(i) / RATE;
            // Vibrato stays off for the first 0.15 s and reaches its full 0.6 percent at 0.4 s, so
            // short notes keep a steady pitch.
            double depth = 0.006 * smooth(tt, 0.15, 0.4);
            double f = hz * (1.0 + depth * vib.next(5.2));
            double v = 0.6 * a.next(f) + 0.5 * b.next(f * 2.0);
            v = filter.process(v, 1200 + 2600 * t_.brightness, 0.9).low * env.at(tt, length);
            loop_.add(s0 + i, v * gain, panGains);
        }
    }

    void kick(double start, double gain) {
        Osc o(Osc::SINE);
        size_t n = at(0.35), s0 = at(start);
        Decay pitch(0.03), amp(0.11), click(0.002);
        for (size_t i = 0; i < n; ++i) {
            // The pitch drops from 152 towards 42 Hz. The click is a bare decaying pulse added to
            // the sine, gone within a few milliseconds.
            double v = o.next(42 + 110 * pitch.next()) * amp.next() + 0.3 * click.next();
            loop_.add(s0 + i, v * gain, CENTRE);
        }
    }

    void snare(double start, double gain) {
        Osc tone(Osc::TRIANGLE);
        Svf band;
        size_t n = at(0.3), s0 = at(start);
        Decay noiseAmp(0.07), toneAmp(0.04);
        for (size_t i = 0; i < n; ++i) {
            double tt = double(i) / RATE;
            double nz = band.process(rng_.white(), 2200, 0.7).band * noiseAmp.next();
            double v = 1.4 * nz + 0.5 * tone.next(190 - 30 * tt) * toneAmp.next();
            loop_.add(s0 + i, v * gain, SNARE_PAN);
        }
    }

    void hat(double start, double gain, double decay, double pan) {
        const Loop::Pan panGains = Loop::pan(pan);
        Svf hp;
        // Six time constants bring the level down to about 0.25 percent, so the cut is inaudible.
        // A hat with decay 0.02 lasts 0.12 s, the crash with 0.35 lasts 2.1 s.
        size_t n = at(decay * 6), s0 = at(start);
        Decay amp(decay);
        for (size_t i = 0; i < n; ++i) {
            double v = hp.process(rng_.white(), 7500, 0.9).high * amp.next();
            loop_.add(s0 + i, v * gain, panGains);
        }
    }

    void tom(double start, double hz, double gain) {
        Osc o(Osc::SINE);
        size_t n = at(0.4), s0 = at(start);
        Decay pitch(0.04), amp(0.14);
        for (size_t i = 0; i < n; ++i) {
            // The drum starts at one and a half times hz and settles on it, for example from 240
            // to 160 Hz.
            double v = o.next(hz * (1.0 + 0.5 * pitch.next())) * amp.next();
            loop_.add(s0 + i, v * gain, TOM_PAN);
        }
    }

    // --- parts -------------------------------------------------------------

    void pads(int bar, int degree, Section s) {
        double gain = s == INTRO || s == OUTRO ? 0.09 : 0.07;
        if (bar == BARS - 1) return;  // the last bar breathes before the loop restarts
        double len = 4 * beat_ - 0.05;
        // Every second scale degree from the chord's root, an octave up: a seventh chord in the
        // theme's own mode. With root 45, mode {0, 2, 3, 5, 7, 8, 10} and degree 5 the notes are
        // 65, 69, 72 and 76. The intro leaves out the last one.
        int notes[4] = {scaleNote(degree + 7), scaleNote(degree + 9), scaleNote(degree + 11), scaleNote(degree + 13)};
        double pans[4] = {-0.5, 0.3, -0.2, 0.5};
        for (int k = 0; k < (s == INTRO ? 3 : 4); ++k) pad(barStart(bar), len, notes[k], gain, pans[k]);
    }

    void bass(int bar, int degree, Section s) {
        int root = scaleNote(degree);
        // The closing bar holds the root for two beats only, matching the drums, which stop
        // halfway through it.
        if (bar == BARS - 1) {
            bassNote(barStart(bar), 2 * beat_, root, 0.35);
            return;
        }
        if (s == INTRO || s == OUTRO) {
            bassNote(barStart(bar), 3.5 * beat_, root, 0.3);
            return;
        }
        // Eighth-note drive with an octave and fifth on the off-beats.
        static const int PATTERN[8] = {0, 0, 7, 0, 12, 0, 7, 5};
        for (int e = 0; e < 8; ++e) {
            // Drum style 2 plays just the root on the first and third beats; -1 marks a rest.
            int offset = t_.drums == 2 ? (e % 4 == 0 ? 0 : -1) : PATTERN[e];
            if (offset < 0) continue;
            // In PATTERN 7 and 5 are codes rather than semitones: they pick the fifth and fourth
            // above the chord from the scale, so the bass stays in the mode. 0 and 12 are added to
            // the root as they are.
            int note = offset == 7 ? scaleNote(degree + 4) : offset == 5 ? scaleNote(degree + 3) : root + offset;
            bassNote(barStart(bar) + e * 2 * step(), 1.6 * step(), note, 0.32);
        }
    }

    void arpeggio(int bar, int degree, Section s) {
        static const int SHAPE[16] = {0, 2, 4, 7, 4, 2, 0, 2, 4, 7, 9, 7, 4, 2, 4, 7};
        // SHAPE counts scale steps, not semitones: 0, 2 and 4 are the triad, 7 the octave and 9
        // the third above it.
        for (int k = 0; k < STEPS; ++k) {
            if (s == FULL && (k % 2 == 1)) continue;  // thinner under the melody
            int note = scaleNote(degree + 14 + SHAPE[k] - (SHAPE[k] >= 7 ? 0 : 0));
            pluck(barStart(bar) + k * step(), note, 0.07, k % 2 ? 0.45 : -0.45);
        }
    }

    void drums(int bar, Section s) {
        // Kick, snare and hat patterns per style, one character a sixteenth.
        static const char* KICK[5] = {"x...x...x...x...", "x..x..x.x..x....", "x.........x.....", "x.x...x.x.x...x.",
                                      "x...x...x..xx..."};
        static const char* SNARE[5] = {"....x.......x...", "....x.......x..x", "........x.......", "....x..x....x...",
                                       "....x.......x.xx"};
        static const char* HAT[5] = {"x.x.x.x.x.x.x.x.", "xxxxxxxxxxxxxxxx", "x...x...x...x...", "x.xxx.xxx.xxx.xx",
                                     "x.x.x.x.x.x.x.x."};
        // Selects a row in all three tables, so it must be 0 to 4, and every row needs 16
        // characters because k indexes them directly.
        int style = t_.drums;
        bool last = bar == BARS - 1;
        double start = barStart(bar);
        for (int k = 0; k < STEPS; ++k) {
            double when = start + k * step();
            if (last && k >= 8) break;
            if (KICK[style][k] == 'x') kick(when, 0.55);
            if (s != OUTRO && SNARE[style][k] == 'x') snare(when, 0.32);
            if (HAT[style][k] == 'x') hat(when, k % 4 == 0 ? 0.09 : 0.05, 0.02, 0.35);
        }
        // A tom fill at the end of each eight-bar phrase.
        if (bar % 8 == 7 && !last)
            for (int k = 12; k < 16; ++k) tom(start + k * step(), 160 - 18 * (k - 12), 0.3);
        // The crash is the hat voice with a long decay; it marks the start of the groove, melody
        // and full sections.
        if (bar == 4 || bar == 12 || bar == 20) hat(start, 0.12, 0.35, -0.3);  // crash
    }

    // A four-bar motif, answered and varied; on chord tones at strong beats.
    void melody() {
        static const char* RHYTHMS[4] = {"x.x.x...x.x.x...", "x...x.x.x.......", "x.xxx...x...x.x.",
                                         "x.....x.x.x.x..."};
        struct Note {
            int step, len, degree;
        };
        std::vector<Note> motif[4];
        // Degrees count from the key's root, so 7 is the root an octave up and 11 the fifth above
        // that.
        int current = 7 + 4;  // start on the fifth above the root
        for (int b = 0; b < 4; ++b) {
            const char* r = RHYTHMS[(rng_.nextU32() >> 5) % 4];
            // Entries 4 to 7, the chords that sound in bars 12 to 15, where the motif is first
            // heard.
            int chord = t_.progression[(12 + b) % 8];
            for (int k = 0; k < STEPS; ++k) {
                if (r[k] != 'x') continue;
                // A note lasts until the next x, the end of the bar or six steps, whichever comes
                // first. "x.....x.x.x.x..." gives lengths 6, 2, 2, 2 and 4.
                int len = 1;
                while (k + len < STEPS && r[k + len] != 'x' && len < 6) ++len;
                if (k % 4 == 0) {
                    // Nearest chord tone to the current note.
                    int best = current, bestDist = 99;
                    for (int c = chord - 7; c <= chord + 21; c += 2) {
                        // The remainder of a negative number is negative or zero, so 7 is added
                        // and the modulo repeated: c - chord = -5 gives 2, the chord's third.
                        int rel = ((c - chord) % 7 + 7) % 7;
                        if (rel != 0 && rel != 2 && rel != 4) continue;
                        int dist = std::abs(c - current);
                        if (dist < bestDist) bestDist = dist, best = c;
                    }
                    current = best;
                } else {
                    // Between beats the line moves one degree down, one up or two up, with about
                    // equal chance, so it tends to climb until a beat or the clamp holds it.
                    int moveUp = (rng_.nextU32() >> 7) % 3;
                    current += moveUp == 0 ? -1 : moveUp == 1 ? 1 : 2;
                }
                // Limits the range of the tune: with root 45 and mode {0, 2, 3, 5, 7, 8, 10} the
                // lead plays MIDI notes 65 to 84 before any octave shift.
                current = std::clamp(current, 5, 16);
                motif[b].push_back({k, len, current});
            }
        }
        // Bars 12-15 the motif, 16-19 it again resolving home, 24-27 an octave up.
        auto play = [&](int bar, const std::vector<Note>& notes, int octave, double gain, bool resolve) {
            for (size_t i = 0; i < notes.size(); ++i) {
                // A copy, so that the resolved ending does not alter the motif, which is played
                // again later.
                Note n = notes[i];
                if (resolve && i + 1 == notes.size()) n.degree = 7;
                // Notes are held for nine tenths of their length, which separates repeated
                // pitches.
                leadNote(barStart(bar) + n.step * step(), n.len * step() * 0.9, scaleNote(n.degree + 7 * octave) + 12,
                         gain, 0.1);
            }
        };
        for (int b = 0; b < 4; ++b) {
            play(12 + b, motif[b], 0, 0.16, false);
            play(16 + b, motif[b], 0, 0.16, b == 3);
            play(24 + b, motif[b], 1, 0.11, b == 3);
        }
    }

    const Theme& t_;
    Loop& loop_;
    double beat_;
    Noise rng_;
};

// Schroeder-style reverb run over the loop twice, so that the echoes of its end
// already sound at its start.
void cyclicReverb(std::vector<double>& dry, double wet, int spread) {
    // Delays in samples, 1557 being about 35 ms. Unequal lengths keep the echoes from piling up at
    // the same moments, and spread lengthens each delay for the right channel so that the two
    // sides differ.
    const int COMBS[4] = {1557, 1617, 1491, 1422};
    const int ALLPASS[2] = {556, 441};
    std::vector<std::vector<double>> comb(4), all(2);
    size_t pos[4] = {}, apos[2] = {};
    double lowState[4] = {};
    for (int k = 0; k < 4; ++k) comb[k].assign(static_cast<size_t>(COMBS[k] + spread), 0.0);
    for (int k = 0; k < 2; ++k) all[k].assign(static_cast<size_t>(ALLPASS[k] + spread), 0.0);
    std::vector<double> out(dry.size());
    // The first pass only fills the delay lines and its output is discarded; the second starts
    // with the loop's end still echoing in them.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < dry.size(); ++i) {
            double in = dry[i] * 0.25;
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                double y = comb[k][pos[k]];
                // A low-pass inside the feedback path makes high tones die away faster. With the
                // factor 0.8 below, each round trip loses at least a fifth of the level, so the
                // echo cannot build up without limit.
                lowState[k] = y * 0.6 + lowState[k] * 0.4;
                comb[k][pos[k]] = in + lowState[k] * 0.8;
                if (++pos[k] == comb[k].size()) pos[k] = 0;
                sum += y;
            }
            for (int k = 0; k < 2; ++k) {
                // The oldest sample is read before its slot is overwritten, which makes the delay
                // equal to the buffer's length.
                double b = all[k][apos[k]];
                all[k][apos[k]] = sum + b * 0.5;
                if (++apos[k] == all[k].size()) apos[k] = 0;
                sum = b - sum;
            }
            if (pass == 1) out[i] = sum;
        }
    }
    // Mixed in after both passes, because the second must read the same dry signal as the first.
    for (size_t i = 0; i < dry.size(); ++i) dry[i] += wet * out[i];
}

}  // namespace

const std::vector<Theme>& musicThemes() {
    // Modes: aeolian, dorian, phrygian, harmonic minor, mixolydian.
    static const std::vector<Theme> themes = {
        {"main_theme", 96, 45, {0, 2, 3, 5, 7, 8, 10}, {0, 5, 2, 6, 0, 3, 5, 4}, 4, 0, 0.7, 7},
        {"campaign01", 112, 40, {0, 1, 4, 5, 7, 8, 10}, {0, 1, 0, 6, 0, 1, 3, 0}, 0, 1, 0.55, 11},  // desert
        {"campaign02", 100, 43, {0, 2, 3, 5, 7, 9, 10}, {0, 3, 0, 6, 0, 3, 4, 6}, 2, 2, 0.45, 23},  // forest
        {"campaign03", 92, 38, {0, 2, 3, 5, 7, 8, 11}, {0, 5, 3, 4, 0, 5, 1, 4}, 2, 2, 0.8, 31},    // winter
        {"campaign04", 124, 41, {0, 1, 3, 5, 7, 8, 10}, {0, 0, 6, 5, 0, 0, 1, 6}, 3, 1, 0.6, 41},   // industrial
        {"campaign05", 104, 36, {0, 2, 3, 5, 7, 8, 10}, {0, 5, 6, 4, 0, 3, 6, 4}, 1, 0, 0.75, 53},  // fortress
    };
    return themes;
}

// At 96 bpm this is 32 * 4 * 60 / 96 = 80 s, or 3528000 frames.
double themeSeconds(const Theme& theme) { return BARS * 4 * 60.0 / theme.bpm; }

std::vector<double> renderTheme(const Theme& theme) {
    size_t frames = static_cast<size_t>(std::lrint(themeSeconds(theme) * RATE));
    Loop loop(frames);
    Composer(theme, loop).compose();
    cyclicReverb(loop.left(), 0.35, 0);
    cyclicReverb(loop.right(), 0.35, 23);
    std::vector<double> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = loop.left()[i];
        out[2 * i + 1] = loop.right()[i];
    }
    // Both channels are scaled in one call by their common peak, which keeps the stereo balance.
    normalise(out, 0.89);
    // The encoder adds a little silence at each end of the file; these short fades
    // meet it at zero, so the loop point never clicks.
    size_t in = RATE / 100, outFade = RATE / 12;
    for (size_t i = 0; i < in; ++i) {
        double g = double(i) / in;
        out[2 * i] *= g;
        out[2 * i + 1] *= g;
    }
    for (size_t i = 0; i < outFade; ++i) {
        double g = double(i) / outFade;
        // Counts back from the last frame, so the final frame gets gain 0 and the level rises
        // towards the interior.
        size_t f = frames - 1 - i;
        out[2 * f] *= g;
        out[2 * f + 1] *= g;
    }
    return out;
}

}  // namespace synth
