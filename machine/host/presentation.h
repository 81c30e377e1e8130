// Where presented frames go: the window when one is open, and every hook that asked for
// them (the frame log, the recorders, tests).
#pragma once

#include <cstdint>
#include <functional>

#include "devices/display.h"

namespace machine::host {

// One presented frame. The pointers are valid only during the hook's call.
using PresentedFrame = display::PresentedFrame;

using FrameHook = std::function<void(const PresentedFrame&)>;

// Adds a hook that sees every later frame; the result names it for remove_frame_hook.
int add_frame_hook(FrameHook hook);
void remove_frame_hook(int id);

// Shows the frame in the window (when open), then hands it to every hook in the order
// they were added, then holds the show while it is paused. While frames are held back
// (below), it only keeps the frame as the last.
void present_frame(const PresentedFrame& frame);

// Plugs this host in where the display hands out its frames and where key and pointer reads
// ask for input. Whatever starts a use of the host (the machine, a frame hook, the window)
// calls it; calling it again changes nothing.
void plug_in();

// The last frame presented (black before the first), for a still or a repeated picture, and
// the clock's ticks when it was.
const uint8_t* last_presented_pixels();
const uint8_t* last_presented_dac();
uint32_t last_presented_ticks();

// Holds every frame back from the window and the hooks until one is presented in this show
// phase or a later one; then calls `on_reached` with that frame and goes on as usual from it
// on. 0 holds nothing back. Either way the last frame starts black.
void hold_frames_until_phase(int phase, FrameHook on_reached);
bool frames_held();

}  // namespace machine::host
