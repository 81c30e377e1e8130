// Display memory and DAC turned into 32-bit host colours (0xAARRGGBB), as the window shows them.
#pragma once

#include <cstdint>

namespace machine::host {

// A 6-bit DAC component widened to 8 bits, so that 0 stays 0 and 63 becomes 255.
constexpr uint8_t widen_dac_component(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// 320 x 200 colour indices into rows of argb pixels, pitch_pixels apart, through the DAC.
void convert_picture(const uint8_t* pixels, const uint8_t* dac, uint32_t* argb, int pitch_pixels);

}  // namespace machine::host
