// The look the picture is shown with: sharp pixels, each a block of one colour, or the crt
// look (crt_look.h). MODE13_LOOK chooses it at the start; F9 switches it in the window.
#pragma once

namespace machine::host {

enum class Look { sharp, crt };

Look current_look();
void set_look(Look look);
// Back to MODE13_LOOK, at each start of the machine.
void reset_look();

// The look of a video recording started now: the one shown, except that an exact recording
// keeps the display's own pixels unless MODE13_LOOK=crt asked for the crt look.
Look recording_look(bool exact);

// Whether an output of this size shows the look crt: when it is too small for it (below 3
// output rows per display row) it shows sharp pixels, and the first time in a run says so.
bool crt_look_shown_at(Look look, int width, int height);

}  // namespace machine::host
