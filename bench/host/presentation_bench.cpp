// What one presented frame costs: headless (the hooks only), and in a window (the DAC
// turned into colours, the picture converted, scaled and shown).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "devices/display.h"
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

void PresentInWindow(benchmark::State& state) {
    // Without a display, SDL draws into memory of its own, which still converts and scales.
    if (!std::getenv("DISPLAY")) ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!start("MODE13_VIDEO=window\nMODE13_SCALE=" + std::to_string(state.range(0)), state)) return;
    for (auto _ : state) {
        display::memory()[state.iterations() % 64000] ^= 1;
        display::complete_frame();
    }
    machine::stop_machine();
}
BENCHMARK(PresentInWindow)->Arg(1)->Arg(3);

}  // namespace
