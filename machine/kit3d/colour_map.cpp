// The colour map and nearest-colour matching against the kit's palette.
#include "kit3d/colour_map.h"

#include <algorithm>
#include <vector>

#include "kit3d/kit_palette.h"

namespace machine::kit3d {

namespace {

int distance(const int a[3], const int b[3]) {
    int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

void palette_rgb8(int index, int out[3]) {
    for (int c = 0; c < 3; ++c) {
        int v = kit_palette()[index][c];
        out[c] = (v << 2) | (v >> 4);
    }
}

// One spare row below level 0 and above the last level, copies of their neighbours, so that
// a level stepped along a span may stray by one without leaving the table.
struct ColourMap {
    uint8_t table[(light_levels + 2) * 256];
    uint8_t* levels = table + 256;
    ColourMap() {
        for (int level = 0; level < light_levels; ++level) {
            double f = double(level) / full_light_level;
            for (int index = 0; index < 256; ++index) {
                uint8_t& out = levels[level * 256 + index];
                if (index < first_ramp_colour || index > last_ramp_colour) {
                    out = uint8_t(index);  // black stays black; colours not the kit's are left alone
                    continue;
                }
                int base[3], target[3];
                palette_rgb8(index, base);
                for (int c = 0; c < 3; ++c)
                    target[c] = f <= 1 ? int(base[c] * f) : int(base[c] + (255 - base[c]) * (f - 1) * 0.5);
                if (level == 0) {
                    out = 0;
                    continue;
                }
                // Shading stays on the colour's own ramp, so a hue keeps its hue.
                int ramp = (index - first_ramp_colour) / ramp_length;
                int best = ramp_colour(ramp, 0), best_distance = 1 << 30;
                for (int shade = 0; shade < ramp_length; ++shade) {
                    int candidate[3];
                    palette_rgb8(ramp_colour(ramp, shade), candidate);
                    int d = distance(candidate, target);
                    if (d < best_distance) {
                        best_distance = d;
                        best = ramp_colour(ramp, shade);
                    }
                }
                out = uint8_t(best);
            }
        }
        std::copy(levels, levels + 256, table);
        std::copy(levels + (light_levels - 1) * 256, levels + light_levels * 256, levels + light_levels * 256);
    }
};

}  // namespace

const uint8_t* colour_map() {
    static const ColourMap map;
    return map.levels;
}

uint8_t nearest_kit_colour(int red, int green, int blue) {
    // A cache over 5 bits per component: textures of 24 bits match millions of pixels.
    static std::vector<int16_t> cache(32768, -1);
    int key = ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
    if (cache[key] >= 0) return uint8_t(cache[key]);
    int target[3] = {(red & 0xF8) | 4, (green & 0xF8) | 4, (blue & 0xF8) | 4};
    // Black, then ramp by ramp from each one's darkest shade: of two colours alike, the
    // darker shade of the earlier ramp wins, however the ramps are laid out.
    int best = 0, best_distance = 1 << 30;
    for (int k = -1; k < ramp_count * ramp_length; ++k) {
        const int index = k < 0 ? 0 : ramp_colour(k / ramp_length, k % ramp_length);
        int candidate[3];
        palette_rgb8(index, candidate);
        int d = distance(candidate, target);
        if (d < best_distance) {
            best_distance = d;
            best = index;
        }
    }
    cache[key] = int16_t(best);
    return uint8_t(best);
}

}  // namespace machine::kit3d
