// The conversion runs once per presented frame: one table of 256 colours, then one lookup a pixel.
#include "host/picture_conversion.h"

#include "devices/display.h"

namespace machine::host {

void convert_picture(const uint8_t* pixels, const uint8_t* dac, uint32_t* argb, int pitch_pixels) {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        uint32_t red = widen_dac_component(dac[i * 3]);
        uint32_t green = widen_dac_component(dac[i * 3 + 1]);
        uint32_t blue = widen_dac_component(dac[i * 3 + 2]);
        colours[i] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
    for (int y = 0; y < display::height; ++y) {
        uint32_t* row = argb + y * pitch_pixels;
        const uint8_t* source = pixels + y * display::width;
        for (int x = 0; x < display::width; ++x) row[x] = colours[source[x]];
    }
}

}  // namespace machine::host
