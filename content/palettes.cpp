// Palette tables. The loops are built from a few key colours joined by smooth (cosine) blends,
// so neighbouring entries always differ a little and a rotation reads as motion.
#include "palettes.h"

#include <cmath>
#include <vector>

#include "kit3d/kit_palette.h"

namespace content {

namespace {

struct Key {
    double r, g, b;
};

Rgb blend(const Key& a, const Key& b, double t) {
    double s = (1 - std::cos(t * M_PI)) / 2;
    auto mix = [s](double x, double y) { return uint8_t(std::lround(x + (y - x) * s)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// count entries from first, going once round the loop of keys.
void fill_loop(Palette& palette, int first, int count, const std::vector<Key>& keys) {
    const int n = int(keys.size());
    for (int i = 0; i < count; ++i) {
        double position = double(i) * n / count;
        int k = int(position);
        palette[first + i] = blend(keys[k], keys[(k + 1) % n], position - k);
    }
}

const std::vector<Key> show_keys[show_scheme_count] = {
    // fire
    {{24, 0, 48}, {170, 0, 40}, {255, 110, 0}, {255, 225, 70}, {255, 255, 235}, {255, 170, 30}, {150, 10, 70}},
    // ocean
    {{0, 8, 60}, {0, 80, 170}, {0, 210, 255}, {225, 255, 255}, {30, 150, 200}, {10, 30, 110}, {80, 0, 140}},
    // acid
    {{0, 40, 10}, {40, 230, 0}, {250, 255, 20}, {255, 60, 160}, {60, 0, 120}, {0, 160, 160}},
    // spectrum
    {{255, 30, 30}, {255, 200, 0}, {40, 255, 60}, {0, 220, 255}, {40, 60, 255}, {220, 40, 255}},
    // ice
    {{30, 30, 80}, {150, 180, 255}, {255, 255, 255}, {190, 150, 255}, {90, 50, 170}, {20, 90, 130}},
    // dusk
    {{50, 0, 70}, {255, 0, 110}, {255, 140, 50}, {255, 240, 190}, {110, 40, 200}, {15, 15, 90}},
};

const std::vector<Key> pan_keys[pan_scheme_count] = {
    {{40, 16, 0}, {170, 90, 10}, {255, 210, 90}, {255, 250, 220}, {200, 120, 20}, {90, 30, 10}},
    {{0, 30, 20}, {0, 150, 90}, {120, 255, 190}, {0, 190, 200}, {0, 60, 90}},
    {{30, 0, 50}, {160, 20, 160}, {255, 120, 220}, {255, 230, 250}, {120, 60, 255}, {40, 10, 120}},
    {{255, 0, 80},
     {255, 220, 0},
     {0, 255, 120},
     {0, 120, 255},
     {255, 0, 80},
     {255, 220, 0},
     {0, 255, 120},
     {0, 120, 255}},
};

// Each floor band is a bright stripe with a fading tail behind it (upward cycling moves a
// stripe towards higher entries); the hue shifts from band to band.
const Key floor_band_hues[floor_scheme_count][band_count] = {
    {{0, 255, 255}, {0, 200, 255}, {40, 150, 255}, {80, 110, 255}, {120, 80, 255}, {150, 60, 230}},
    {{255, 60, 200}, {255, 80, 150}, {255, 110, 100}, {255, 150, 60}, {255, 190, 40}, {255, 230, 40}},
    {{120, 255, 40}, {170, 255, 40}, {210, 240, 40}, {240, 210, 40}, {255, 170, 40}, {255, 130, 40}},
};
const double stripe_brightness[band_length] = {0.03, 0.06, 0.11, 0.2, 0.36, 0.62, 1.0};
// Colours 252..255: grid lines, horizon glow, a deep floor shade and white.
const Rgb floor_fixed[floor_scheme_count][4] = {
    {{90, 255, 255}, {255, 120, 220}, {8, 0, 30}, {255, 255, 255}},
    {{255, 170, 230}, {255, 220, 120}, {30, 0, 20}, {255, 255, 255}},
    {{200, 255, 120}, {255, 250, 150}, {10, 24, 0}, {255, 255, 255}},
};

Palette make_kit_palette() {
    Palette palette{};
    const auto& kit = machine::kit3d::kit_palette();
    for (int i = machine::kit3d::first_ramp_colour; i <= machine::kit3d::last_ramp_colour; ++i)
        palette[i] = {widen6(kit[i][0]), widen6(kit[i][1]), widen6(kit[i][2])};
    return palette;
}

}  // namespace

const Palette& kit_palette_8bit() {
    static const Palette palette = make_kit_palette();
    return palette;
}

int kit_colour(int ramp, int shade) { return machine::kit3d::ramp_colour(ramp, shade); }

Palette show_scheme(int k) {
    Palette palette{};
    fill_loop(palette, 1, 255, show_keys[k]);
    return palette;
}

Palette pan_scheme(int k) {
    Palette palette{};
    fill_loop(palette, 0, 256, pan_keys[k]);
    return palette;
}

Palette floor_scheme(int k) {
    Palette palette = kit_palette_8bit();
    for (int band = 0; band < band_count; ++band) {
        // Nearer bands (lower numbers, lower on the screen) are brighter.
        double level = 1.0 - 0.1 * band;
        const Key& hue = floor_band_hues[k][band];
        for (int s = 0; s < band_length; ++s) {
            double f = stripe_brightness[s] * level;
            palette[band_first_colour + band * band_length + s] = {
                uint8_t(std::lround(hue.r * f)), uint8_t(std::lround(hue.g * f)), uint8_t(std::lround(hue.b * f))};
        }
    }
    for (int i = 0; i < 4; ++i) palette[252 + i] = floor_fixed[k][i];
    return palette;
}

}  // namespace content
