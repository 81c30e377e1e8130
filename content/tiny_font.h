// A 5 x 7 pixel font of our own for the contact sheet's labels: lower-case letters, digits
// and a few signs (upper-case letters are drawn as lower case).
#pragma once

#include <cstdint>

namespace content {

constexpr int glyph_width = 5;
constexpr int glyph_height = 7;

// Seven rows of the glyph, bit 4 the leftmost pixel; a blank glyph for unknown characters.
const uint8_t* glyph_rows(char c);

}  // namespace content
