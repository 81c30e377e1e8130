// The page's turns as the web host's window sees them (host_turn.cpp gives them).
#pragma once

namespace machine::host {

// A frame went to the page: the program's next wait, however short, gives the page a turn,
// so that each frame is handed over in a task of its own (a video recording in the page takes
// one picture a task).
void note_frame_handed_over();

}  // namespace machine::host
