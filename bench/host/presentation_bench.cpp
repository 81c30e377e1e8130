// What one presented frame costs: headless (the hooks only), and in a window (the DAC
// turned into colours, the picture converted, scaled and shown, with sharp pixels or in the
// crt look); and the crt look alone at the sizes it is drawn at most.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "devices/display.h"
#include "host/crt_look.h"
#include "host/picture_conversion.h"
#include "machine.h"
#include "settings/settings.h"

namespace {

namespace display = machine::display;

bool start(const std::string& lines, benchmark::State& state) {
    std::string error;
    if (!machine::load_settings_from("MODE13_REFRESH=0\nMODE13_SOUND=off\n" + lines, &error) ||
        !machine::start_machine(&error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    for (int i = 0; i < display::width * display::height; ++i) display::memory()[i] = static_cast<uint8_t>(i * 31);
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>(i & 63);
    display::write_dac(0, 256, dac);
    return true;
}

void PresentHeadless(benchmark::State& state) {
    if (!start("MODE13_VIDEO=headless", state)) return;
    for (auto _ : state) display::complete_frame();
    machine::stop_machine();
}
BENCHMARK(PresentHeadless);

void ConvertPicture(benchmark::State& state) {
    static uint8_t pixels[display::width * display::height];
    static uint32_t argb[display::width * display::height];
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>(i & 63);
    for (int i = 0; i < display::width * display::height; ++i) pixels[i] = static_cast<uint8_t>(i * 31);
    for (auto _ : state) {
        machine::host::convert_picture(pixels, dac, argb, display::width);
        benchmark::DoNotOptimize(argb);
    }
}
BENCHMARK(ConvertPicture);

// The crt look of a picture of blocks, noise and one flat band (its speed does not hang on
// what the picture holds) at a size: a recording's 1600 x 1200, the window at scale 3, and
// full screen on screens of 1080 and 1440 lines.
void CrtLook(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    static uint8_t pixels[display::width * display::height];
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 7 + i / 3) & 63);
    for (int y = 0; y < display::height; ++y)
        for (int x = 0; x < display::width; ++x)
            pixels[y * display::width + x] =
                static_cast<uint8_t>(y >= 80 && y < 100 ? (x * 2654435761u + y * 40503u) >> 13 : y >= 150 && y < 160 ? 7 : x / 8 * 37 + y / 8 * 101);
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    machine::host::CrtLook look;
    for (auto _ : state) {
        pixels[state.iterations() % 64000] ^= 1;
        look.draw(pixels, dac, width, height, out.data(), width, machine::host::PixelOrder::argb);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(CrtLook)->Args({1600, 1200})->Args({960, 720})->Args({1440, 1080})->Args({1920, 1440})->Unit(benchmark::kMillisecond);

void PresentInWindow(benchmark::State& state) {
    // Without a display, SDL draws into memory of its own, which still converts and scales.
    if (!std::getenv("DISPLAY")) ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string look = state.range(1) ? "crt" : "sharp";
    if (!start("MODE13_VIDEO=window\nMODE13_LOOK=" + look + "\nMODE13_SCALE=" + std::to_string(state.range(0)), state))
        return;
    for (auto _ : state) {
        display::memory()[state.iterations() % 64000] ^= 1;
        display::complete_frame();
    }
    machine::stop_machine();
}
// Scale, and 1 for the crt look.
BENCHMARK(PresentInWindow)->Args({1, 0})->Args({3, 0})->Args({3, 1})->Args({5, 1})->Unit(benchmark::kMillisecond);

}  // namespace
