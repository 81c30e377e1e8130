// The intro pictures: bold black-and-white drawings. The show draws them complemented while
// every display colour but 0 is white, so ink is colour 255 (it shows black) and paper is
// colour 0 (it shows white). Their own palette says the same to any other viewer.
#pragma once

#include <string>

#include "image.h"

namespace content {

constexpr uint8_t intro_ink = 255;
constexpr uint8_t intro_paper = 0;
constexpr int intro_picture_count = 6;

// k = 0..5: "70sgurl", "70shed", "vulture", "monster", "stupveg1", "stupveg2" (no extension).
std::string intro_picture_name(int k);
IndexedPicture intro_picture(int k);

// The animation frames, drawn by the show in invert mode at the top-left corner, where only
// their size shows: bank 0 is "2gurl", bank 1 "elbo"; frame 0..17 grows in a smooth swing.
IndexedPicture animation_frame(int bank, int frame);

}  // namespace content
