// The frame log: one line per presented frame (number, clock ticks, show phase, and a hash
// of display memory and DAC), so that runs can be compared from outside.
#pragma once

#include <cstdint>
#include <string>

namespace machine::host {

// Starts writing to the file (after what it holds, when appending); false, with a message,
// when it cannot be created. A line that cannot be written later ends the run as lost output.
bool start_frame_log(const std::string& path, bool append, std::string* error);
void stop_frame_log();

// The hash of a frame: XXH3 (64 bits) of the 64000 bytes of display memory followed by the
// 768 of the DAC.
uint64_t frame_hash(const uint8_t* pixels, const uint8_t* dac);

}  // namespace machine::host
