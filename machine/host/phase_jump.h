// Page Down, Page Up and Home in the window: the show goes on from the start of the next or
// the previous phase, or from the start of the show. The show's state is made only by a run
// from the program's start, so a jump is a fresh start of the program (the same arguments,
// the same time of day, the look shown) with a start phase: it runs there fast and unseen on
// the virtual clock, then plays on with the music from that point, exactly as
// MODE13_START_PHASE does.
// The window stays on the screen meanwhile (a small child process of the old program holds
// it), and the new program opens its own at the same place and size before it goes. The
// frame log goes on in the same file; a journal starts again with the new run. While frames
// are recorded (MODE13_RECORD in a window) the keys do nothing, saying so once.
#pragma once

#include <string>
#include <vector>

namespace machine::host {

// The arguments the program was started with, kept for a fresh start; without them (a test
// program that runs the machine itself) the jump keys do nothing.
void keep_program_arguments(int argc, char** argv);

// Page Down: the next phase (from phase 34 nothing); Page Up: the previous phase, or the
// start of the show from phase 1; Home: the start of the show.
void jump_to_next_phase();
void jump_to_previous_phase();
void jump_to_start();

// What a jump hands the fresh program: the old window's place, size and full screen, and the
// holder of the old window to let go once the new one shows.
struct Handover {
    bool given = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
    int release_fd = -1;
    int holder = -1;
};
// Reads the hand-over from the environment and takes it out, so that no child sees it. Called
// once at start, before the settings.
void take_handover();
const Handover& handover();
// The new window shows: the old one goes.
void release_old_window();

// The arguments a jump starts the program with: the given ones, then the time of day, the
// start phase (0: none) and the look, which take the place of any given before.
std::vector<std::string> restart_arguments(const std::vector<std::string>& arguments, int time_of_day, int phase,
                                           bool crt_look);

}  // namespace machine::host
