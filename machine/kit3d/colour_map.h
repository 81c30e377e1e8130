// Shading through a colour map: light level x colour index -> colour index. Levels run from
// 0 (black) through full_light_level (the colour itself) to brighter shades towards white.
#pragma once

#include <cstdint>

namespace machine::kit3d {

constexpr int light_levels = 64;
constexpr int full_light_level = 32;

// light_levels rows of 256 entries (row -1 and row light_levels exist too, as copies of their
// neighbours); built once, from the kit's palette.
const uint8_t* colour_map();

// The kit colour (0 black or 1..209) nearest to an 8-bit red, green, blue.
uint8_t nearest_kit_colour(int red, int green, int blue);

}  // namespace machine::kit3d
