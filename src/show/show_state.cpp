// Show-wide state shared by the timeline, the scenes and the palette engine.
#include "show/show_state.h"

// Gives the show's shared globals their storage and constant starting values, through which
// timeline, scenes and palette engine pass clock readings, switches and end-of-phase signals.
uint32_t show_start_ticks = 0;
uint32_t now_ticks = 0;

int32_t quit_requested = 0;
int32_t phase_first_frame = 0;
int32_t effect_done = 0;
int32_t palette_effect = 0;
int32_t palette_choice = 0;
// The pre-roll and prepare_phase(1) leave this alone, so phase 1 begins with slot 1.
int32_t background_slot = 1;
int32_t shape_slot = 1;

int32_t deform_active = 0;
int32_t approach_active = 0;
int32_t steer_sign = 0;
int32_t wave_drift = 0;
int32_t rings_cascade = 0;
int32_t wipe_mode = 0;
int32_t palette_direct = 0;
int32_t palette_hits = 0;
int32_t palette_fade_on = 0;
int32_t quadrant_mode = 0;
int32_t animation_backdrop = 0;
int32_t spline_flight = 0;
int32_t pan_variant = 1;
uint32_t bars_time_base = 0;
int32_t bar_half_height = 0;
int32_t column_half_width = 0;

int32_t current_phase = 0;
