// Builds the 3D kit's palette of colour ramps once.
#include "kit3d/kit_palette.h"

#include <algorithm>
#include <cmath>

namespace machine::kit3d {

namespace {

// The full-brightness colour of each ramp (8-bit RGB).
const uint8_t ramp_base[ramp_count][3] = {
    {200, 200, 200},  // grey
    {220, 40, 40},    // red
    {235, 120, 30},   // orange
    {235, 215, 40},   // yellow
    {150, 220, 40},   // lime
    {40, 190, 70},    // green
    {30, 160, 150},   // teal
    {40, 210, 230},   // cyan
    {70, 150, 235},   // sky
    {40, 70, 220},    // blue
    {90, 50, 200},    // indigo
    {150, 60, 210},   // violet
    {215, 50, 190},   // magenta
    {240, 120, 170},  // pink
    {150, 90, 45},    // brown
    {230, 170, 130},  // skin
    {140, 150, 60},   // olive
    {110, 130, 160},  // steel
    {220, 170, 60},   // gold
};

struct Table {
    uint8_t colours[256][3] = {};
    Table() {
        for (int r = 0; r < ramp_count; ++r) {
            for (int s = 0; s < ramp_length; ++s) {
                // Shades 0..7 rise from near black to the base colour; 8..10 go on towards
                // white, so highlights have somewhere to go.
                double rgb[3];
                for (int c = 0; c < 3; ++c) {
                    double base = ramp_base[r][c];
                    if (s <= 7) {
                        double k = (s + 1) / 8.0;
                        rgb[c] = base * std::pow(k, 1.2);
                    } else {
                        double k = (s - 7) / 3.5;
                        rgb[c] = base + (255.0 - base) * k;
                    }
                }
                for (int c = 0; c < 3; ++c)
                    colours[ramp_colour(r, s)][c] = static_cast<uint8_t>(
                        std::clamp(static_cast<int>(rgb[c]) >> 2, 0, 63));
            }
        }
    }
};

}  // namespace

const uint8_t (&kit_palette())[256][3] {
    static const Table table;
    return table.colours;
}

}  // namespace machine::kit3d
