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

// Switches that the timeline sets for the scenes: who reads each, and what its values mean.
// Stars: 1 pulses the radii. Shape over background: 1 morphs the shape.
extern int32_t deform_active;
// Stars: 1 grows them. Rings, textured cube: 1 flies the shape in (cleared on arrival).
extern int32_t approach_active;
// Steering: +1 turns the shape with the mouse, -1 against it, 0 not at all (twins flip it).
extern int32_t steer_sign;
// Wave lines: 1 slides the upper two waves down and the lower two up.
extern int32_t wave_drift;
// Rings steering: 1 adds each nested ring's parent turn to its own.
extern int32_t rings_cascade;
// Wipe scene: 1 the two-sided wipe with the rings, 2 the row reveal in the floor's colours.
extern int32_t wipe_mode;
// Shape mouse handler: 1 shows a chosen palette at once, 0 installs it for the engine.
extern int32_t palette_direct;
// Shape scenes: 1 follows their palette schedule. Pan: 1 picks another palette every frame.
extern int32_t palette_hits;
// Palette engine: 1 fades the sliding window and the floor bands (a schedule row sets it too).
extern int32_t palette_fade_on;
// Pan: 0 the whole view, 1 four quadrants travelling in mirrored directions.
extern int32_t quadrant_mode;
// Textured cube: 1 over the animated backdrops without a palette step, 0 over the window.
extern int32_t animation_backdrop;
// Textured cube over the backdrops: 1 flies it along flight_spline.
extern int32_t spline_flight;
// Pan: 1 travels on a circle under animation bank a, 2 stands still under bank b.
extern int32_t pan_variant;
// Intro bars: taken from the ticks since the origin to give the sub-phase's own count.
extern uint32_t bars_time_base;
// Intro bars: half a bar's height in pixels (5, 10, 15, 20 in the four sub-phases).
extern int32_t bar_half_height;
// Intro bars: half a column's width in pixels (8, 16, 24, 32 in the four sub-phases).
extern int32_t column_half_width;

// The phase now running, 1 to 34; 0 before the first and after the last. Set by the
// timeline as each phase begins; the recorder and the tests read it.
extern int32_t current_phase;
