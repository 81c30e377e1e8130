// A small synthesizer: drum voices, a bass, a pad, a plucked string and a lead, each rendered
// note by note into a stereo mix bus, plus the delay and reverb the mix sends them through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace content::music {

constexpr double rate = 44100.0;

// A stereo float buffer: the dry mix and the two effect sends.
struct Bus {
    std::vector<float> left, right;
    explicit Bus(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
    // Adds a mono voice at frame `start` with a gain and a pan (-1 left .. +1 right).
    void add(size_t start, const std::vector<float>& voice, double gain, double pan);
};

double note_frequency(int midi_note);

// Each voice returns its samples from its own start; `seed` varies the noise of drums.
std::vector<float> kick();
std::vector<float> snare(uint32_t seed);
std::vector<float> clap(uint32_t seed);
std::vector<float> hat(bool open, uint32_t seed);
std::vector<float> crash(uint32_t seed);
std::vector<float> riser(double seconds, uint32_t seed);
std::vector<float> bass_note(int midi_note, double seconds, double brightness);
std::vector<float> pad_note(int midi_note, double seconds, double brightness);
std::vector<float> pluck(int midi_note, double seconds, double brightness);
std::vector<float> lead_note(int midi_note, double seconds, double brightness);

// Effects applied in place to a whole bus.
void stereo_delay(Bus& bus, double seconds, double feedback);
void reverb(Bus& bus, double size, double damping);

}  // namespace content::music
