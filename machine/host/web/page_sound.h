// The page's sound: the CD-ROM drive's samples handed in chunks to an AudioWorklet.
#pragma once

namespace machine::host {

// Once the page holds less than 100 ms of the drive's samples, pulls them until it holds
// about 150 ms; nothing when the sound is off. Called at each of the page's turns.
void top_up_page_sound();

}  // namespace machine::host
