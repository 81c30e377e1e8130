// The machine's input as the pointer driver and the console see it: the host window's
// events and the events of the input script that are due by the clock.
#pragma once

namespace machine::host {

// Brings the keyboard queue and the pointer up to date, and holds the show while it is paused.
// Called at every key and pointer read.
void poll_input();

}  // namespace machine::host
