// Voices and effects. Every voice is computed from closed formulas and a noise generator of
// our own, so the same score always gives the same samples.
//
// In the file's order: a low-pass filter and the shapes of a wave and of an envelope; the mix
// bus; note frequencies; the drums (kick, snare, clap, hats, crash, riser); the pitched voices
// (bass, pad, pluck, lead); the effects (stereo delay, reverb).
#include "synth.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace content::music {

namespace {

// The result is cut to whole frames, so 0.5 s gives 22050, and a negative duration gives an empty
// voice.
size_t frames_for(double seconds) { return size_t(std::max(0.0, seconds) * rate); }

// Chamberlin state-variable low-pass: cheap, stable for cutoffs below a sixth of the rate.
// Voices retune it every `control_step` samples, fast enough for any sweep they make.
constexpr size_t control_step = 16;

// `low` and `band` are the filter's memory from one sample to the next, so each voice needs an
// instance of its own. While `f` is still 0 the output stays 0, so `tune` must come before the
// first `run`; later calls leave the memory alone and a sweep carries on from where it was.
struct LowPass {
    double low = 0, band = 0, f = 0, q = 1;
    void tune(double cutoff, double resonance) {
        // The clamp holds the cutoff at 7350 Hz, where `f` reaches 2 sin(pi/6) = 1.
        f = 2 * std::sin(M_PI * std::min(cutoff, rate / 6) / rate);
        q = 1.0 / std::max(resonance, 0.5);
    }
    double run(double in) {
        low += f * band;
        double high = in - low - q * band;
        band += f * high;
        return low;
    }
};

// Band-limited-enough sawtooth from a phase in [0, 1), with a polynomial step correction.
double saw(double phase, double step) {
    double v = 2 * phase - 1;
    // The plain ramp falls from +1 to -1 where the phase wraps. Within one step on either side a
    // parabola is taken off, so that both sides meet at 0: at phase 0, t is 0 and v becomes -1 +
    // 1. The two ranges must not overlap, so `step` has to stay below 0.5.
    if (phase < step) {
        double t = phase / step;
        v -= t + t - t * t - 1;
    } else if (phase > 1 - step) {
        double t = (phase - 1) / step;
        v -= t * t + t + t + 1;
    }
    return v;
}

// The release starts at `length`, so callers render that much longer than the note: with length 1
// and release 0.05, t = 1.025 gives 0.5.
double envelope(double t, double attack, double length, double release) {
    if (t < attack) return t / attack;
    if (t > length) return std::max(0.0, 1 - (t - length) / release);
    return 1;
}

}  // namespace

void Bus::add(size_t start, const std::vector<float>& voice, double gain, double pan) {
    // The squares of `l` and `r` add up to the square of the gain, so a centred voice gets about
    // 0.707 of it on each side. A pan outside -1..1 would take the root of a negative number.
    double l = gain * std::sqrt((1 - pan) / 2), r = gain * std::sqrt((1 + pan) / 2);
    // A voice that runs past the end of the bus is cut there, and one that starts beyond it adds
    // nothing; the test also keeps the unsigned subtraction from wrapping.
    size_t n = std::min(voice.size(), start < frames() ? frames() - start : 0);
    float* out_l = left.data() + start;
    float* out_r = right.data() + start;
    for (size_t i = 0; i < n; ++i) {
        out_l[i] += float(voice[i] * l);
        out_r[i] += float(voice[i] * r);
    }
}

double note_frequency(int midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0); }

std::vector<float> kick() {
    std::vector<float> out(frames_for(0.42));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = i / rate;
        double f = 46 + 120 * std::exp(-t * 32);
        // The phase is summed because the pitch falls from 166 Hz towards 46 Hz; the sine of f
        // times t would apply the present pitch to all the time before.
        phase += f / rate;
        double body = std::sin(2 * M_PI * phase) * std::exp(-t * 6.5);
        double click = std::exp(-t * 400) * 0.4;
        out[i] = float(std::tanh(1.6 * (body + click)));
    }
    return out;
}

std::vector<float> snare(uint32_t seed) {
    Random noise(seed);
    std::vector<float> out(frames_for(0.26));
    double prev = 0;
    LowPass tone_filter;
    tone_filter.tune(7000, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = i / rate;
        double n = noise.range(-1, 1);
        double high = n - prev;
        prev = n;
        double tone = std::sin(2 * M_PI * 190 * t) * std::exp(-t * 22) * 0.6;
        double rattle = tone_filter.run(high) * std::exp(-t * 15);
        out[i] = float(tone + rattle * 1.1);
    }
    return out;
}

std::vector<float> clap(uint32_t seed) {
    Random noise(seed);
    std::vector<float> out(frames_for(0.22));
    LowPass filter;
    filter.tune(900, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = i / rate;
        // Three quick bursts, then the tail.
        double bursts = 0;
        for (int k = 0; k < 3; ++k) {
            double tk = t - k * 0.011;
            // The 11 ms windows do not overlap, so at most one k sets the value: at t = 0.015 it
            // is k = 1 with tk = 0.004, giving exp(-1), about 0.37.
            if (tk >= 0 && tk < 0.011) bursts = std::exp(-tk * 250);
        }
        double tail = t > 0.022 ? std::exp(-(t - 0.022) * 18) : 0;
        double n = noise.range(-1, 1);
        out[i] = float((n - filter.run(n)) * std::max(bursts, tail));
    }
    return out;
}

std::vector<float> hat(bool open, uint32_t seed) {
    Random noise(seed);
    std::vector<float> out(frames_for(open ? 0.32 : 0.07));
    double p1 = 0, p2 = 0;
    // Multiplying by this once per sample gives an exponential decay without an `exp` call in the
    // loop.
    const double decay = std::exp(-(open ? 11 : 70) / rate);
    double level = 0.45;
    for (size_t i = 0; i < out.size(); ++i) {
        double n = noise.range(-1, 1);
        double h1 = n - p1;  // two differences: a steep high-pass
        p1 = n;
        double h2 = h1 - p2;
        p2 = h1;
        out[i] = float(h2 * level);
        level *= decay;
    }
    return out;
}

std::vector<float> crash(uint32_t seed) {
    Random noise(seed);
    std::vector<float> out(frames_for(2.2));
    double prev = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = i / rate;
        double n = noise.range(-1, 1);
        double high = n - prev;
        prev = n;
        // The last factor fades the noise in over 2.5 ms, which softens the onset.
        out[i] = float(high * 0.5 * std::exp(-t * 2.3) * std::min(1.0, t * 400));
    }
    return out;
}

std::vector<float> riser(double seconds, uint32_t seed) {
    Random noise(seed);
    std::vector<float> out(frames_for(seconds));
    LowPass filter;
    for (size_t i = 0; i < out.size(); ++i) {
        double k = double(i) / out.size();
        double n = noise.range(-1, 1);
        // The cutoff climbs from 300 Hz towards 7300 Hz, just under the filter's clamp; halfway,
        // at k = 0.5, it is 2050 Hz.
        if (i % control_step == 0) filter.tune(300 + 7000 * k * k, 2.0);
        out[i] = float(filter.run(n) * k * k * 0.7);
    }
    return out;
}

std::vector<float> bass_note(int midi_note, double seconds, double brightness) {
    std::vector<float> out(frames_for(seconds + 0.05));
    double f = note_frequency(midi_note);
    double p1 = 0, p2 = 0, sub = 0;
    LowPass filter;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = i / rate;
        p1 += f / rate;
        // `saw` needs a phase in [0, 1). `sub` can run on unwrapped because it only feeds a sine.
        p1 -= std::floor(p1);
        p2 += f * 1.004 / rate;
        p2 -= std::floor(p2);
        sub += f / 2 / rate;
        double raw = 0.5 * (saw(p1, f / rate) + saw(p2, f * 1.004 / rate));
        if (i % control_step == 0) filter.tune(120 + (500 + 1800 * brightness) * std::exp(-t * 9), 1.8);
        // The octave-lower sine joins after the filter, so it keeps its weight as the cutoff sinks
        // towards 120 Hz.
        double v = filter.run(raw) + 0.55 * std::sin(2 * M_PI * sub);
        out[i] = float(v * envelope(t, 0.004, seconds, 0.05));
    }
    return out;
}

std::vector<float> pad_note(int midi_note, double seconds, double brightness) {
    const double release = 0.6;
    std::vector<float> out(frames_for(seconds + release));
    double f = note_frequency(midi_note);
    static const double detune[3] = {0.996, 1.0, 1.0045};
    // Different starting phases keep the three saws from all jumping at the same moment when the
    // note begins.
    double phase[3] = {0.1, 0.5, 0.8};
    LowPass filter;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = i / rate;
        double v = 0;
        for (int k = 0; k < 3; ++k) {
            double step = f * detune[k] / rate;
            phase[k] += step;
            phase[k] -= std::floor(phase[k]);
            v += saw(phase[k], step);
        }
        if (i % control_step == 0) filter.tune(500 + 2600 * brightness * (0.8 + 0.2 * std::sin(t * 1.7)), 0.9);
        out[i] = float(filter.run(v / 3) * envelope(t, 0.25, seconds, release));
    }
    return out;
}

std::vector<float> pluck(int midi_note, double seconds, double brightness) {
    // A plucked string: a burst of noise circulating in a delay line that loses its highs.
    double f = note_frequency(midi_note);
    // The loop length sets the pitch in whole samples: note 69 gives 44100 / 440 = 100.2, cut to
    // 100. The minimum of 2 keeps `next` distinct from `at`.
    size_t period = std::max<size_t>(2, size_t(rate / f));
    std::vector<double> line(period);
    Random noise(uint32_t(midi_note) * 977u + 13u);
    LowPass shaper;
    shaper.tune(1500 + 6000 * brightness, 0.7);
    for (double& s : line) s = shaper.run(noise.range(-1, 1));
    std::vector<float> out(frames_for(seconds + 0.2));
    size_t at = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        size_t next = (at + 1) % period;
        double v = line[at];
        // Averaging neighbours wears down the highs fastest. The two weights add up to 0.997, so
        // even the slowest content loses a little on each pass and the string dies away.
        line[at] = 0.4985 * (line[at] + line[next]);
        at = next;
        double t = i / rate;
        out[i] = float(v * envelope(t, 0.001, seconds, 0.2) * 1.4);
    }
    return out;
}

std::vector<float> lead_note(int midi_note, double seconds, double brightness) {
    const double release = 0.12;
    std::vector<float> out(frames_for(seconds + release));
    double f = note_frequency(midi_note);
    double phase = 0, phase2 = 0.3;
    LowPass filter;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = i / rate;
        // The pitch swings by up to 0.6 percent, and the swing grows in over the first third of a
        // second.
        double vibrato = 1 + 0.006 * std::sin(2 * M_PI * 5.5 * t) * std::min(1.0, t * 3);
        double step = f * vibrato / rate;
        phase += step;
        phase -= std::floor(phase);
        phase2 += step * 1.003;
        phase2 -= std::floor(phase2);
        double pulse = (phase < 0.42 ? 1.0 : -1.0) * 0.6 + saw(phase2, step) * 0.5;
        if (i % control_step == 0) filter.tune(900 + 3600 * brightness * (0.55 + 0.45 * std::exp(-t * 5)), 1.3);
        out[i] = float(filter.run(pulse) * envelope(t, 0.01, seconds, release));
    }
    return out;
}

void stereo_delay(Bus& bus, double seconds, double feedback) {
    size_t d = frames_for(seconds);
    // Ping-pong: each echo crosses to the other side.
    for (size_t i = d; i < bus.frames(); ++i) {
        // These frames already hold earlier echoes, so echoes repeat: with feedback 0.5, a hit on
        // the left returns at 0.5 on the right after `d` frames and at 0.25 on the left after `2 *
        // d`. Feedback must stay below 1 for them to fade.
        float l = bus.left[i - d], r = bus.right[i - d];
        bus.left[i] += float(r * feedback);
        bus.right[i] += float(l * feedback);
    }
}

void reverb(Bus& bus, double size, double damping) {
    // Four damped combs in parallel and two all-passes in series, per side with offset
    // lengths, run sample by sample in place.
    static const int comb_lengths[4] = {1557, 1617, 1491, 1422};
    static const int allpass_lengths[2] = {556, 441};
    for (int side = 0; side < 2; ++side) {
        std::vector<float>& data = side == 0 ? bus.left : bus.right;
        std::vector<float> combs[4], allpasses[2];
        size_t comb_at[4] = {}, allpass_at[2] = {};
        float filtered[4] = {};
        // The right side's lines are 23 samples longer, so the two tails differ and the sound
        // spreads.
        for (int c = 0; c < 4; ++c) combs[c].assign(size_t(comb_lengths[c] + side * 23), 0.0f);
        for (int a = 0; a < 2; ++a) allpasses[a].assign(size_t(allpass_lengths[a] + side * 23), 0.0f);
        const float feedback = float(size), damp = float(damping);
        for (size_t i = 0; i < data.size(); ++i) {
            float in = data[i], wet = 0;
            for (int c = 0; c < 4; ++c) {
                float out = combs[c][comb_at[c]];
                // This smoothing sits inside the feedback loop, so highs fade sooner with each
                // pass. `size` must stay below 1, or the tail does not die away.
                filtered[c] = out * (1 - damp) + filtered[c] * damp;
                combs[c][comb_at[c]] = in + filtered[c] * feedback;
                if (++comb_at[c] == combs[c].size()) comb_at[c] = 0;
                wet += out * 0.25f;
            }
            for (int a = 0; a < 2; ++a) {
                float delayed = allpasses[a][allpass_at[a]];
                // The line must be stored before `wet` is overwritten below, since it needs the
                // stage's input.
                allpasses[a][allpass_at[a]] = wet + delayed * 0.5f;
                wet = delayed - wet * 0.5f;
                if (++allpass_at[a] == allpasses[a].size()) allpass_at[a] = 0;
            }
            // Only the reverberated sound is kept; the dry input is replaced, so a dry signal has
            // to come from another bus.
            data[i] = wet;
        }
    }
}

}  // namespace content::music
