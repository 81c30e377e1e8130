// The page's sound: the CD-ROM drive's samples handed in chunks to an AudioWorklet.
#pragma once

namespace machine::host {

// Pulls the drive's samples until the page holds about 150 ms of them; nothing when the
// sound is off. Called at each of the page's turns.
void top_up_page_sound();

}  // namespace machine::host
