// Pausing the show: Space or Pause in the window, or a `pause` event of the input script. The
// show is held at its next key or pointer read or presented frame, with the clock stopped and
// the drive's sound standing with it; the window, its keys and the input script go on, and the
// show resumes from the same moment, so that it is handed what it would have been without the
// pause. A run that is still on its way to a start phase, unseen, does not pause.
#pragma once

namespace machine::host {

void toggle_pause();
// Escape, or the window closed: the show goes on, to read it and end.
void end_pause();
bool paused();

// Holds the show while paused. Headless, a pause that no later event of the script can end
// ends at once.
void hold_while_paused();

// A new run: not paused.
void reset_pause();

}  // namespace machine::host
