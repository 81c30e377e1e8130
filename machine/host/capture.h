// The window's capture keys: Ctrl+F5 writes a still of the display as an indexed PNG, Ctrl+F7
// starts and stops a video with the music; both go into the capture folder, and each says
// where it went.
#pragma once

namespace machine::host {

void capture_still();
void toggle_capture_video();
// Ends a capture video that is still running (the run is over).
void stop_capture_video();

}  // namespace machine::host
