// The full-screen pictures: the backgrounds of the 2D phases ("raveb"), those of the 3D
// phases ("ravbg"), the floor ("pln_flr"), the six texture backdrops and the pan picture.
#pragma once

#include "image.h"

namespace content {

constexpr int screen_width = 320;
constexpr int screen_height = 200;
constexpr int backdrop_count = 6;

// k = 0..2: "raveb1.pcx" .. "raveb3.pcx". Smooth runs of indices 1..209 that flow when the
// palette rotates; drawn with the first 2D scheme as their palette.
IndexedPicture rotating_background(int k);
// n = 1, 3..9: "ravbg<n>.pcx". Kit colours, with areas in 210..255 that the upper-block
// palette effects animate.
IndexedPicture shape_background(int n);
// "pln_flr.pcx": a sky in kit colours over a floor of six bands of seven colours.
IndexedPicture floor_picture();
// Backdrop k = 0..5 of the animation ("texbg00" .. "texbg09"): one turn of a six-fold
// pattern, so that the six loop seamlessly.
IndexedPicture texture_backdrop(int k);
// The pattern of backdrop k at any size, for the texture whose frames match the backdrops.
Image backdrop_pattern(int k, int width, int height);
// "dl_back.pcx", 520 x 400: a cyclic field over all 256 indices for the whole-palette rotation.
IndexedPicture pan_picture();
// A palette file: a 16 x 16 swatch of all 256 colours with the palette.
IndexedPicture palette_swatch(const Palette& palette);

}  // namespace content
