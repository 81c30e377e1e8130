// Where presented frames go: the window when one is open, and every hook that asked for
// them (the frame log, the PNG recorder, tests, a video recorder).
#pragma once

#include <cstdint>
#include <functional>

#include "devices/display.h"

namespace machine::host {

using PresentedFrame = display::PresentedFrame;

using FrameHook = std::function<void(const PresentedFrame&)>;

// Adds a hook that sees every later frame; the result names it for remove_frame_hook.
int add_frame_hook(FrameHook hook);
void remove_frame_hook(int id);

// Shows the frame in the window (when open), then hands it to every hook in the order
// they were added.
void present_frame(const PresentedFrame& frame);

// Plugs this host in where the display hands out its frames and where key and pointer reads
// ask for input. Whatever starts a use of the host (the machine, a frame hook, the window)
// calls it; calling it again changes nothing.
void plug_in();

}  // namespace machine::host
