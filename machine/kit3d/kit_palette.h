// The 3D kit's own colours: colour 0 black and colours 1 to 209 as 19 ramps of 11 shades,
// each ramp lightest first. Shading moves along a ramp, so a lit colour stays its own hue. The
// content generator draws its pictures in these colours, so that they look right when the 3D
// phases show them through this palette.
//
// Lightest first, because a palette written one entry off (colour c showing entry c - 1, as
// the twin shapes' palette writes do) then shows each shade as the next lighter one of its
// own ramp, and a ramp's lightest as the darkest of the ramp before it (colour 1 as black);
// darkest first, every ramp's darkest shade would show the ramp before's near white.
#pragma once

#include <cstdint>

namespace machine::kit3d {

constexpr int ramp_count = 19;
constexpr int ramp_length = 11;
constexpr int first_ramp_colour = 1;
constexpr int last_ramp_colour = first_ramp_colour + ramp_count * ramp_length - 1;  // 209

// Names of the ramps, in order.
enum Ramp : int {
    ramp_grey,
    ramp_red,
    ramp_orange,
    ramp_yellow,
    ramp_lime,
    ramp_green,
    ramp_teal,
    ramp_cyan,
    ramp_sky,
    ramp_blue,
    ramp_indigo,
    ramp_violet,
    ramp_magenta,
    ramp_pink,
    ramp_brown,
    ramp_skin,
    ramp_olive,
    ramp_steel,
    ramp_gold,
};

// The colour index of a ramp's shade (0 darkest .. 10 lightest).
constexpr int ramp_colour(int ramp, int shade) {
    return first_ramp_colour + ramp * ramp_length + (ramp_length - 1 - shade);
}

// 256 entries of 6-bit red, green, blue. Entries 210 to 255 are 0 here: the kit leaves those
// display colours as it finds them.
const uint8_t (&kit_palette())[256][3];

}  // namespace machine::kit3d
