// The window's title: where the show is ("mode13 - phase 14 of 34 - 1:29"), and whether it is
// paused. Nothing of it is drawn into display memory.
#pragma once

#include <cstdint>
#include <string>

namespace machine::host {

// The title for the show's phase (0 before the first and after the last), the clock's ticks
// of the frame shown, and the pause.
std::string window_title(int phase, uint32_t ticks, bool paused);

}  // namespace machine::host
