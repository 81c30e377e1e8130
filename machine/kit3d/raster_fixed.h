// The fast rasterizer's fixed-point forms of turns and light levels (the formats are named in
// raster.h), and the conversions from floats that keep them inside their ranges.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kit3d/colour_map.h"

namespace machine::kit3d {

// Float turns to 16.16 turns, held within +-30000 turns so that the conversion cannot
// overflow.
inline uint32_t turns_16_16(float u) {
    float scaled = std::min(std::max(-1.9e9f, u * 65536.0f), 1.9e9f);  // NaN becomes -1.9e9
    return uint32_t(int32_t(scaled));
}

// Turns to 0.32 turns: two's complement takes negative ones to their place within the turn
// too; turns that are not finite read the first texel.
inline uint32_t turns_0_32(double t) {
    if (std::fabs(t) < 2147483648.0) return uint32_t(int64_t(t * 4294967296.0));
    return std::isfinite(t) ? uint32_t(int64_t(std::fmod(t, 1.0) * 4294967296.0)) : 0;
}

// The highest 16.16 light level a pixel may be drawn at: the colour map's last row, with room
// for the rounding of a step.
constexpr int32_t max_light_fixed = int32_t((light_levels - 0.01) * 65536);

// A light level in 16.16, kept inside the colour map.
inline int32_t light_fixed(float level) {
    return int32_t(std::min(std::max(0.01f, level), float(light_levels) - 0.01f) * 65536.0f);  // NaN: 0.01
}

// A light level in 16.16 where a plane is anchored, which may lie outside the triangle and so
// outside the map: only its value modulo 2^32 matters, as rows and columns add to it.
inline uint32_t level_anchor(double level) {
    double scaled = level * 65536.0;
    return std::fabs(scaled) < 9e18 ? uint32_t(int64_t(scaled)) : 0;  // NaN: 0
}

// A change of light level per pixel in 16.16, held to one map's worth.
inline uint32_t level_step(float d) {
    return uint32_t(int32_t(std::min(std::max(-float(light_levels), d), float(light_levels)) * 65536.0f));  // NaN: -64
}

// A fixed-point attribute over a triangle: its value at the centre of the pixel `column`
// columns and `row` rows from the triangle's first is at0 + column * dx + row * dy, in wrapping
// 32-bit arithmetic (turns wrap just so).
struct FixedPlane {
    uint32_t at0 = 0, dx = 0, dy = 0;
};

}  // namespace machine::kit3d
