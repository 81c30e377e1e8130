// A stand-in program for the host tests: a deterministic animation of 120 frames over four
// phases that ends early on Escape, as the show does.
#include <cstdint>

#include "devices/display.h"
#include "platform/dos.h"
#include "platform/rtl.h"

int program_main() {
    namespace display = machine::display;
    for (int frame = 0; frame < 120; ++frame) {
        if (direct_console_input() == 27) break;
        report_show_phase(frame / 30 + 1);
        uint8_t* pixels = display::memory();
        for (int i = 0; i < display::width * display::height; ++i)
            pixels[i] = static_cast<uint8_t>(i / display::width + frame);
        uint8_t colour[3] = {static_cast<uint8_t>(frame & 63), 0, static_cast<uint8_t>(63 - (frame & 63))};
        display::write_dac(frame & 255, 1, colour);
        display::complete_frame();
    }
    report_show_phase(0);
    return 0;
}
