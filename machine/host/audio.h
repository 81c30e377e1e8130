// The host's sound output, fed by the CD-ROM drive while it plays.
#pragma once

namespace machine::host {

// Opens the sound device when the settings and the clock call for one (a window with the
// real clock and MODE13_SOUND on); without a device the drive plays silently.
void start_audio();
void stop_audio();

}  // namespace machine::host
