// The conversion runs once per presented frame: one table of 256 colours, then one lookup a pixel.
#include "host/picture_conversion.h"

#include "kit2d/display.h"

namespace machine::host {

void convert_picture(const uint8_t* pixels, const uint8_t* dac, uint32_t* argb, int pitch_pixels) {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        auto widen = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
        colours[i] = 0xFF000000u | widen(dac[i * 3]) << 16 | widen(dac[i * 3 + 1]) << 8 |
                     widen(dac[i * 3 + 2]);
    }
    for (int y = 0; y < display::height; ++y) {
        uint32_t* row = argb + y * pitch_pixels;
        const uint8_t* source = pixels + y * display::width;
        for (int x = 0; x < display::width; ++x) row[x] = colours[source[x]];
    }
}

}  // namespace machine::host
