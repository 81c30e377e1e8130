// Where the machine gives its host a turn. A native host runs beside the program (its own
// threads and event queue) and needs none, so these are empty; the browser runs the program
// on its only thread, and there the machine must hand it back to the page while it waits.
// The browser's host defines them (machine/host/web/host_turn.cpp).
#pragma once

#include <chrono>
#include <cstdint>

namespace machine::host {

#if defined(__EMSCRIPTEN__)
// The page's turn is the wait itself, to the moment as near as the page's timers come; the
// clock does not spin out what is left, which would keep the page's only thread busy.
constexpr bool host_turn_is_the_wait = true;
// Lets the page run until about this moment. Returns the microseconds the page held the
// program paused besides (paused by the viewer, or a hidden tab), for the real clock to leave out.
uint64_t give_host_turn_until(std::chrono::steady_clock::time_point moment);
// A short turn when enough real time has passed since the last one: the program's
// busy-waits on the clock reach this at every read.
uint64_t give_host_turn_when_due();
#else
constexpr bool host_turn_is_the_wait = false;
inline uint64_t give_host_turn_until(std::chrono::steady_clock::time_point) { return 0; }
inline uint64_t give_host_turn_when_due() { return 0; }
#endif

}  // namespace machine::host
