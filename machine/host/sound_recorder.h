// Records what the CD-ROM drive plays, beside the recorded pictures, as a WAVE file: the
// drive's output is taken at every presented frame, so that with the virtual clock the sound
// stays locked to the pictures to the sample.
#pragma once

#include <string>

namespace machine::host {

// Starts writing the file (44.1 kHz, 16-bit stereo); false with a message when it cannot.
bool start_sound_recorder(const std::string& path, std::string* error);
// Takes what is left up to the clock's present and closes the file.
void stop_sound_recorder();

}  // namespace machine::host
