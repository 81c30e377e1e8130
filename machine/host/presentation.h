// Where presented frames go: the window when one is open, and every hook that asked for
// them (the frame log, the recorders, tests).
#pragma once

#include <cstdint>
#include <functional>

namespace machine::host {

// One presented frame. The pointers are valid only during the hook's call.
struct PresentedFrame {
    const uint8_t* pixels;  // 320 x 200 colour indices, row after row
    const uint8_t* dac;     // 256 x (red, green, blue), 6-bit
    uint64_t number;        // 1 for the first frame presented
    uint32_t ticks;         // the clock's hundredths at the presentation
    uint64_t us;            // the clock's microseconds at the presentation
    int64_t refresh;        // the display refresh it is shown from
};

using FrameHook = std::function<void(const PresentedFrame&)>;

// Adds a hook that sees every later frame; the result names it for remove_frame_hook.
int add_frame_hook(FrameHook hook);
void remove_frame_hook(int id);

// Shows the frame in the window (when open), then hands it to every hook in the order
// they were added. While frames are held back (below), it only keeps the frame as the last.
void present_frame(const PresentedFrame& frame);

// The last frame presented (black before the first), for a still or a repeated picture.
const uint8_t* last_presented_pixels();
const uint8_t* last_presented_dac();

// Holds every frame back from the window and the hooks until one is presented in this show
// phase or a later one; then calls `on_reached` with that frame and goes on as usual from it
// on. 0 holds nothing back. Either way the last frame starts black.
void hold_frames_until_phase(int phase, FrameHook on_reached);
bool frames_held();

}  // namespace machine::host
