// Show-wide state that many parts of the show share. Every variable is 0 when the program
// starts, except background_slot, shape_slot and pan_variant, which start at 1.
#pragma once

#include <cstdint>

// The show's time origin and the clock reading of the current frame.
extern uint32_t show_start_ticks;  // set by the timeline (twice, at the pre-roll)
extern uint32_t now_ticks;         // set by every scene frame; read by the timeline's tests

extern int32_t quit_requested;     // set by a frame that reads Escape
extern int32_t phase_first_frame;  // set by the timeline as a phase begins; cleared by the scene
extern int32_t effect_done;        // set by a scene or the palette engine to end an open phase
extern int32_t palette_effect;     // which palette effect runs (palette engine)
extern int32_t palette_choice;     // which palette is installed (0..6)
extern int32_t background_slot;    // which background picture the window copy reads (0..3)
extern int32_t shape_slot;         // which shape the steering turns (1..4)

// Switches that the timeline sets for the scenes.
extern int32_t deform_active;
extern int32_t approach_active;
extern int32_t steer_sign;
extern int32_t wave_drift;
extern int32_t rings_cascade;
extern int32_t wipe_mode;
extern int32_t palette_direct;
extern int32_t palette_hits;
extern int32_t palette_fade_on;
extern int32_t quadrant_mode;
extern int32_t animation_backdrop;
extern int32_t spline_flight;
extern int32_t pan_variant;
extern uint32_t bars_time_base;
extern int32_t bar_half_height;
extern int32_t column_half_width;

// The phase now running, 1 to 34; 0 before the first and after the last. Set by the
// timeline as each phase begins; the recorder and the tests read it.
extern int32_t current_phase;
