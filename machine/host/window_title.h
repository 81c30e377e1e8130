// The window's title: where the show is ("mode13 - phase 14 of 34 - 1:29"), the look when it
// is not sharp pixels, and whether it is paused. Nothing of it is drawn into display memory.
#pragma once

#include <cstdint>
#include <string>

namespace machine::host {

// The title for the show's phase (0 before the first and after the last), the clock's ticks
// of the frame shown, the crt look, and the pause.
std::string window_title(int phase, uint32_t ticks, bool crt_look, bool paused);

}  // namespace machine::host
