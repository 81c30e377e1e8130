// One step of each palette effect, and the background copy of the whole picture. The
// display's write is included, as in the show; the clock is virtual, so nothing waits.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "dos/clock.h"
#include "settings/settings.h"
#include "show/show_state.h"

namespace {

void start_virtual_machine() {
    std::string error;
    machine::load_settings_from("MODE13_VIDEO=headless\nMODE13_CLOCK=virtual\n", &error);
    machine::clock::start(true);
}

void fill(PaletteEntry* palette) {
    // The largest product, 255 * 251 = 64005, still fits 16 bits, so each channel rises without
    // wrapping.
    for (int k = 0; k < 256; ++k) palette[k] = PaletteEntry{uint16_t(k * 251), uint16_t(k * 97), uint16_t(k * 13)};
}

void palette_step(benchmark::State& state) {
    start_virtual_machine();
    fill(working_palette);
    fill(output_palette);
    fill(floor_palette_a);
    fill(floor_palette_b);
    fill(floor_palette_c);
    palette_fade_on = 0;
    phase_first_frame = 0;
    // The argument, 1 to 11, picks the effect. The palettes are filled before the loop only, so a
    // change that one step makes to them carries into the next.
    palette_effect = static_cast<int>(state.range(0));
    for (auto _ : state) {
        run_palette_effect();
        benchmark::DoNotOptimize(output_palette);
    }
}
BENCHMARK(palette_step)->DenseRange(1, 11);

void background_copy_whole_picture(benchmark::State& state) {
    // Header and pixels share one buffer. Each row is 324 pixels, of which the window set below
    // takes 320.
    std::vector<uint8_t> picture(sizeof(PictureImageHeader) + 324 * 200, 7);
    std::vector<uint8_t> camera(324 * 200, 0);
    background_images[0] = picture.data();
    camera_raster = camera.data();
    background_slot = 0;
    bg_window_x = 0;
    bg_window_y = 0;
    bg_window_width = 320;
    bg_window_rows = 200;
    for (auto _ : state) {
        copy_background_window();
        benchmark::DoNotOptimize(camera.data());
        // With the camera's address already handed over, this makes the compiler carry out the
        // copy's writes in each pass.
        benchmark::ClobberMemory();
    }
    // Both globals point into vectors that are destroyed on return, so they are cleared first.
    background_images[0] = nullptr;
    camera_raster = nullptr;
}
BENCHMARK(background_copy_whole_picture);

}  // namespace
