// The palette effects engine: one step of the selected effect per call.
//
// Sections: state; arithmetic; the rotating effects 1, 2, 4 and 5; the band effects 7 to 11;
// the palette choices; the selection.
//
// The step counts of the effects follow from exact IEEE arithmetic: offsets, phases and the
// fade factor are single-precision values; whole steps are added in single precision and the
// fractional steps are double constants (the value is widened, the constant added, the sum
// rounded back). The build therefore has no fast-math and no contraction.
#include "display/palette_effects.h"

#include <cmath>
#include <cstring>

#include "assets/assets.h"
#include "display/surfaces.h"
#include "platform/check.h"
#include "show/show_state.h"

// ---- state ---------------------------------------------------------------------------

PaletteEntry working_palette[256];
PaletteEntry output_palette[256];

float cycle_offset_fwd = 0.0f;
float cycle_offset_back = 255.0f;
float window_offset = 0.0f;
float fade_factor = 1.0f;
int fade_in_count = 0;
float band_phase[6];

namespace {

// ---- arithmetic ----------------------------------------------------------------------

float add_fraction(float value, double step) { return static_cast<float>(static_cast<double>(value) + step); }

// Entry i of the working palette seen through a rotation offset. Past 255 the index comes
// back counting from 1, so entries 1..255 rotate among themselves and entry 0 is never
// reached from i >= 1: offset 255 acts as 0, and the backward offset of effect 2, which
// single-precision rounding can bring to exactly 256.0, acts as 1.
int rotated_index(int i, float offset) {
    int j = i + static_cast<int>(offset);
    if (j > 255) j = (j - 1) % 255 + 1;
    MODE13_CHECK(j >= 0 && j <= 255, "palette index %d for entry %d at offset %g", j, i, double(offset));
    return j;
}

// A component scaled by the fade factor, truncated; a factor below zero gives black.
uint16_t faded(uint16_t component, float factor) {
    float product = static_cast<float>(component) * factor;
    return product > 0.0f ? static_cast<uint16_t>(product) : 0;
}

uint16_t faded_from_white(uint16_t component) {
    float distance = static_cast<float>(0xFFFF - component);
    float faded_distance = distance * static_cast<float>(fade_in_count) / 200.0f;
    return static_cast<uint16_t>(0xFFFF - static_cast<int>(faded_distance));
}

uint16_t halved_sum(uint16_t a, uint16_t b) { return static_cast<uint16_t>((uint32_t{a} + uint32_t{b}) >> 1); }

void advance_forward_offset() {
    cycle_offset_fwd += 1.0f;
    if (cycle_offset_fwd > 255.0f) cycle_offset_fwd += -256.0f;
}

// ---- the rotating effects ------------------------------------------------------------

void rotation_fading_in_from_white() {
    if (fade_in_count < 200) ++fade_in_count;
    advance_forward_offset();
    cycle_offset_back = cycle_offset_fwd;
    for (int i = 1; i <= 255; ++i) {
        const PaletteEntry& c = working_palette[rotated_index(i, cycle_offset_fwd)];
        output_palette[i] = PaletteEntry{faded_from_white(c.red), faded_from_white(c.green), faded_from_white(c.blue)};
    }
    write_palette_range(0, 255, output_palette);
}

void opposed_rotations_blended() {
    for (int i = 1; i <= 255; ++i) {
        const PaletteEntry& a = working_palette[rotated_index(i, cycle_offset_fwd)];
        const PaletteEntry& b = working_palette[rotated_index(i, cycle_offset_back)];
        output_palette[i] = PaletteEntry{halved_sum(a.red, b.red), halved_sum(a.green, b.green),
                                         halved_sum(a.blue, b.blue)};
    }
    write_palette_range(0, 255, output_palette);
    advance_forward_offset();
    cycle_offset_back = add_fraction(cycle_offset_back, -0.4);
    if (std::signbit(cycle_offset_back)) cycle_offset_back += 256.0f;
}

void output_rotation() {
    PaletteEntry first = output_palette[0];
    for (int i = 0; i < 255; ++i) output_palette[i] = output_palette[i + 1];
    output_palette[255] = first;
    write_palette_range(0, 255, output_palette);
}

void sliding_window() {
    if (phase_first_frame) write_palette_range(0, 210, render_palette);
    window_offset += -1.0f;
    if (window_offset == -1.0f) window_offset = 255.0f;
    if (palette_fade_on && fade_factor > 0.0f) fade_factor = add_fraction(fade_factor, -0.05);
    for (int i = 0; i <= 46; ++i) {
        const PaletteEntry& c = working_palette[rotated_index(i, window_offset)];
        output_palette[i] = PaletteEntry{faded(c.red, fade_factor), faded(c.green, fade_factor),
                                         faded(c.blue, fade_factor)};
    }
    write_palette_range(210, 255, output_palette);
}

// ---- the band effects ----------------------------------------------------------------

// Entries 0..41 of a floor palette are six bands of seven; 42..45 never move.
constexpr double band_speed[6] = {0.0, 0.9, 0.8, 0.7, 0.6, 0.5};

void rotate_band_up(PaletteEntry* palette, int band) {
    PaletteEntry* entries = palette + 7 * band;
    PaletteEntry top = entries[6];
    for (int k = 6; k >= 1; --k) entries[k] = entries[k - 1];
    entries[0] = top;
}

void rotate_band_down(PaletteEntry* palette, int band) {
    PaletteEntry* entries = palette + 7 * band;
    PaletteEntry bottom = entries[0];
    for (int k = 0; k <= 5; ++k) entries[k] = entries[k + 1];
    entries[6] = bottom;
}

void cycle_bands_up(PaletteEntry* palette) {
    for (int b = 1; b <= 5; ++b) band_phase[b] = add_fraction(band_phase[b], band_speed[b]);
    rotate_band_up(palette, 0);
    for (int b = 1; b <= 5; ++b) {
        if (band_phase[b] >= 1.0f) {
            band_phase[b] -= 1.0f;
            rotate_band_up(palette, b);
        }
    }
}

void cycle_bands_down(PaletteEntry* palette) {
    for (int b = 1; b <= 5; ++b) band_phase[b] = add_fraction(band_phase[b], -band_speed[b]);
    rotate_band_down(palette, 0);
    for (int b = 1; b <= 5; ++b) {
        if (band_phase[b] <= 0.0f) {
            band_phase[b] += 1.0f;
            rotate_band_down(palette, b);
        }
    }
}

// Effect 9's fade compounds: each step scales the already faded entries.
void fade_floor_palette(PaletteEntry* palette) {
    if (!palette_fade_on) {
        fade_factor = 1.0f;
        return;
    }
    for (int k = 0; k < 46; ++k) {
        palette[k] = PaletteEntry{faded(palette[k].red, fade_factor), faded(palette[k].green, fade_factor),
                                  faded(palette[k].blue, fade_factor)};
    }
    if (fade_factor > 0.0f) {
        fade_factor = add_fraction(fade_factor, -0.01);
    } else {
        effect_done = 1;
    }
}

void band_effect(PaletteEntry* palette, bool upward, bool fading) {
    if (upward) {
        cycle_bands_up(palette);
    } else {
        cycle_bands_down(palette);
    }
    if (fading) fade_floor_palette(palette);
    write_palette_range(210, 255, palette);
}

// ---- the palette choices -------------------------------------------------------------

// Choices 0..5 are the show palettes, 6 the kit's own; anything else chooses none.
const PaletteEntry* chosen_palette() {
    if (palette_choice >= 0 && palette_choice <= 5) return show_palettes[palette_choice];
    if (palette_choice == 6) return render_palette;
    return nullptr;
}

}  // namespace

// ---- the selection -------------------------------------------------------------------

void run_palette_effect() {
    switch (palette_effect) {
        case 1: rotation_fading_in_from_white(); break;
        case 2: opposed_rotations_blended(); break;
        case 4: output_rotation(); break;
        case 5: sliding_window(); break;
        case 7: band_effect(floor_palette_a, true, false); break;
        case 8: band_effect(floor_palette_b, true, false); break;
        case 9: band_effect(floor_palette_c, true, true); break;
        case 10: band_effect(floor_palette_b, false, false); break;
        case 11: band_effect(floor_palette_c, false, false); break;
        default: break;  // 6 and any other value: no effect
    }
}

void install_palette_choice() {
    const PaletteEntry* palette = chosen_palette();
    if (palette) std::memcpy(working_palette, palette, sizeof working_palette);
}

// Colour c takes entry c - 1 of the chosen palette: the range starts at colour 1 and the
// entries at 0.
void show_palette_choice() {
    const PaletteEntry* palette = chosen_palette();
    if (palette) write_palette_range(1, 209, palette);
}
