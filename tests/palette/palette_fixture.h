// The palette engine's state put back to program load between cases, with recognisable
// palettes, and the display's colours read back for the checks.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "assets/assets.h"
#include "devices/display.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "palette_engine_state.h"
#include "show/show_state.h"

using Palette = std::array<PaletteEntry, 256>;

inline bool operator==(const PaletteEntry& a, const PaletteEntry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// What a display colour shows of a written entry: the top 6 bits of each component.
inline PaletteEntry as_displayed(const PaletteEntry& e) {
    return PaletteEntry{uint16_t(e.red & 0xFC00), uint16_t(e.green & 0xFC00), uint16_t(e.blue & 0xFC00)};
}

inline Palette displayed_colours() {
    Palette p{};
    read_palette_range(0, 255, p.data());
    return p;
}

// A palette whose entries differ in their displayed bits: entry k has red k << 8 | 0x55 (so
// red >> 8 names the entry) and green, blue varying across it.
inline void fill_marked(PaletteEntry* palette, int seed) {
    for (int k = 0; k < 256; ++k) {
        palette[k] = PaletteEntry{uint16_t(k << 8 | 0x55), uint16_t((k * 7 + seed) % 256 << 8),
                                  uint16_t((255 - k + seed) % 256 << 8 | 0xFF)};
    }
}

class PaletteEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine::display::reset();
        reset_palette_engine_state();
        palette_effect = 0;
        palette_choice = 0;
        phase_first_frame = 0;
        palette_fade_on = 0;
        effect_done = 0;
        fill_marked(working_palette, 0);
        fill_marked(output_palette, 90);
        fill_marked(render_palette, 30);
        fill_marked(floor_palette_a, 11);
        fill_marked(floor_palette_b, 12);
        fill_marked(floor_palette_c, 13);
        for (int n = 0; n < 6; ++n) fill_marked(show_palettes[n], 40 + n);
    }

    void run(int effect, int steps = 1) {
        palette_effect = effect;
        for (int i = 0; i < steps; ++i) run_palette_effect();
    }
};
