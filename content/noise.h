// Deterministic pseudo-random values and smooth value noise for the procedural pictures.
#pragma once

#include <cstdint>

namespace content {

// A value in [0, 1) fixed by its arguments.
double hash01(int x, int y, uint32_t seed);
// Smooth noise in [0, 1) over the plane, one feature per unit.
double value_noise(double x, double y, uint32_t seed);
// Several octaves of value noise, in [0, 1).
double fractal_noise(double x, double y, uint32_t seed, int octaves);

// A small generator of our own (xorshift), so sequences never depend on the host's library.
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double uniform() { return (next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
};

}  // namespace content
