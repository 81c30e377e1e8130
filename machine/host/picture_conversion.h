// Display memory and DAC turned into 32-bit host colours (0xAARRGGBB), as the window shows them.
#pragma once

#include <cstdint>

namespace machine::host {

// 320 x 200 colour indices into rows of argb pixels, pitch_pixels apart. Each 6-bit DAC
// component v becomes (v << 2) | (v >> 4), so that 0 stays 0 and 63 becomes 255.
void convert_picture(const uint8_t* pixels, const uint8_t* dac, uint32_t* argb, int pitch_pixels);

}  // namespace machine::host
