// The frame log: one line per presented frame (number, clock ticks, show phase, and a hash
// of display memory and DAC), so that runs can be compared from outside.
#pragma once

#include <string>

namespace machine::host {

// Starts writing to the file; false, with a message, when it cannot be created.
bool start_frame_log(const std::string& path, std::string* error);
void stop_frame_log();

}  // namespace machine::host
