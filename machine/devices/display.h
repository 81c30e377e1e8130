// The display: one display memory of 320 x 200 bytes and a DAC of 256 colours of three 6-bit
// components, shared by both kits. A completed frame waits for the next refresh boundary
// and is then presented; palette changes with no completed frame are presented at the
// refresh rate too.
#pragma once

#include <cstdint>

namespace machine::display {

constexpr int width = 320;
constexpr int height = 200;

// One presented frame. The pointers are valid only during the presenter's call.
struct PresentedFrame {
    const uint8_t* pixels;  // 320 x 200 colour indices, row after row
    const uint8_t* dac;     // 256 x (red, green, blue), 6-bit
    uint64_t number;        // 1 for the first frame presented
    uint32_t ticks;         // the clock's hundredths at the presentation
    uint64_t us;            // the clock's microseconds at the presentation
    int64_t refresh;        // the display refresh it is shown from
};
// Where presented frames go: the host that runs the machine plugs itself in here; until
// then a frame is counted and goes nowhere.
void set_presenter(void (*present)(const PresentedFrame& frame));

uint8_t* memory();     // width * height bytes, row after row
const uint8_t* dac();  // 256 x (red, green, blue), 0..63 each

// Writes count colours from first on (6-bit components). Costs 3 us of display time per
// colour; presents when a refresh boundary has passed since the last presentation.
void write_dac(int first, int count, const uint8_t* rgb6);
void read_dac(int first, int count, uint8_t* rgb6);

// A frame is complete (a whole-port copy to the screen, or the camera picture shown):
// wait for the next refresh boundary, then present.
void complete_frame();

// Presents a palette change that no presentation has shown yet, once a refresh boundary has
// passed since the last one; the machine calls it at every clock read, so that the palette
// written before a busy-wait (the pre-roll's white screen) is seen during it.
void show_pending_palette();

// Frames presented so far.
uint64_t presented_frames();

// The refreshes as a recording counts them: the rate (the setting's, or the VGA mode's when
// unpaced), the moment refresh k begins, and the refresh under way at a moment.
double refresh_rate();
uint64_t refresh_start_us(int64_t refresh);
int64_t refresh_at(uint64_t moment);

// Back to power-on: black memory, black DAC, no frames; tests call it between cases.
void reset();

}  // namespace machine::display
