// Integer hashing keeps every value reproducible, whatever the platform's random library.
#include "noise.h"

#include <cmath>

namespace content {

double hash01(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The top 24 bits divided by 2^24 stay below 1.
    return (h >> 8) * (1.0 / 16777216.0);
}

double value_noise(double x, double y, uint32_t seed) {
    // `floor` rather than a plain cast keeps cells even across zero: -0.5 lies in cell -1 with
    // fraction 0.5.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    double fx = x - ix, fy = y - iy;
    // These curves are flat at 0 and 1, so cells join without a crease.
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
    double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double fractal_noise(double x, double y, uint32_t seed, int octaves) {
    double sum = 0, weight = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += value_noise(x, y, seed + uint32_t(i) * 7919u) * weight;
        total += weight;
        weight *= 0.5;
        x *= 2;
        y *= 2;
    }
    // Dividing by the summed weights, 1.75 for three octaves, keeps the range; `octaves` must be
    // at least 1.
    return sum / total;
}

}  // namespace content
