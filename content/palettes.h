// The generator's palettes: the 3D kit's ramps in 8-bit form, the six rotating schemes of the
// 2D phases, the four schemes of the pan picture and the three floor palettes whose colours
// 210 to 251 are six bands of seven.
#pragma once

#include "image.h"

namespace content {

constexpr int show_scheme_count = 6;
constexpr int pan_scheme_count = 4;
constexpr int floor_scheme_count = 3;
constexpr int band_first_colour = 210;
constexpr int band_count = 6;
constexpr int band_length = 7;

// The kit's 6-bit value as 8 bits, the way the display widens it.
constexpr uint8_t widen6(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }

// Colour 0 black, 1 to 209 the kit's ramps, 210 to 255 black.
const Palette& kit_palette_8bit();
// The kit colour of a ramp's shade.
int kit_colour(int ramp, int shade);

// Scheme k (0..5): entry 0 black, entries 1 to 255 one closed loop of colour, so that a
// rotation of entries 1..255 flows without a seam.
Palette show_scheme(int k);
// Scheme k (0..3): all 256 entries one closed loop, for the rotation of the whole palette.
Palette pan_scheme(int k);
// Floor palette k (0..2): the kit's ramps in 1..209, band colours in 210..251 and four fixed
// colours in 252..255.
Palette floor_scheme(int k);

}  // namespace content
