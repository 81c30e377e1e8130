// Show control: the entry point's three steps, the early ends of the program, and the
// timeline that runs the phases by the clock.
#pragma once

// Start-up in its fixed order; returns only when everything is set up.
void start_up();
void open_display_and_pointer();
// Shutdown in its fixed order, once the timeline has returned.
void shut_down();

// Writes "Fatal Error - '", the formatted message and "'\n" to standard error; exit code 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The pre-roll and the 34 phases.
void run_show_timeline();
// Everything the timeline does between the end of the phase before and the first frame of
// this one (2..34), in its order: the switches the scenes read and the rearrangements of
// the 3D world. Phase 1 is set up by the pre-roll.
void prepare_phase(int phase);
void final_fade();
void reset_point_lists();
