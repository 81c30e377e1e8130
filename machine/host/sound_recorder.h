// Records what the CD-ROM drive plays, beside the recorded pictures, as a WAVE file: the
// drive's output is taken up to every presented frame, so that with the virtual clock the
// sound stays locked to the pictures to the sample.
#pragma once

#include <cstdint>
#include <string>

namespace machine::host {

// Starts writing the file (44.1 kHz, 16-bit stereo) with the sound from this moment of the
// clock on; false with a message when it cannot.
bool start_sound_recorder(const std::string& path, uint64_t from_us, std::string* error);
// Starts over from this moment, taking nothing before it (the end of a fast run).
void restart_sound_recorder_at(uint64_t from_us);
// Takes what is left up to the clock's present and closes the file.
void stop_sound_recorder();

// The clock frame of the drive's output at a moment.
uint64_t sound_frame_at(uint64_t us);

}  // namespace machine::host
