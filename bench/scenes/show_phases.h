// The show brought up in-process as its program does, in the folder of the generated
// content, and then set up phase by phase as the timeline sets it up, so that one scene's
// frames can be run on their own with the switches, pictures and 3D world of their phase.
#pragma once

#include <cstdint>
#include <string>

// Starts the machine (headless, virtual clock, no sound, frames unpaced) and runs the
// show's start-up in the content folder. Done once; false, with a reason, when it fails.
bool bring_up_show(std::string* error);

// Performs, in order, everything the timeline does before each phase from the one set up
// last up to `phase` (1..33): switches, point lists, palette choice, the moves of the
// camera and the rearrangements of the 3D world. Phases only go forward, as in the show;
// false when `phase` lies before the one already set up.
bool enter_phase(int phase);

// Makes the show's time read `ticks` at the next frame (by moving the time origin, as the
// machine's clock never goes back), so that tick schedules see a moment of their phase.
void pin_show_time(uint32_t ticks);

// Puts shape 1's morph where the show has it as `phase` begins (phases 21 to 23; others are
// left alone). Each morph step drifts a little (its steps are truncated), so a case that has
// run many more frames than its phase would otherwise draw a shape the show never shows.
void set_morph_as_phase_begins(int phase);
