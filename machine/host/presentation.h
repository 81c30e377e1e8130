// Where presented frames go: the window when one is open, and every hook that asked for
// them (the frame log, the PNG recorder, tests, a video recorder).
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
};

using FrameHook = std::function<void(const PresentedFrame&)>;

// Adds a hook that sees every later frame; the result names it for remove_frame_hook.
int add_frame_hook(FrameHook hook);
void remove_frame_hook(int id);

// Shows the frame in the window (when open), then hands it to every hook in the order
// they were added.
void present_frame(const PresentedFrame& frame);

}  // namespace machine::host
