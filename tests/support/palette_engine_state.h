// The palette engine's running values put back to their load values, for fixtures that run
// its steps case after case.
#pragma once

#include "display/palette_effects.h"

inline void reset_palette_engine_state() {
    cycle_offset_fwd = 0.0f;
    cycle_offset_back = 255.0f;
    window_offset = 0.0f;
    fade_factor = 1.0f;
    fade_in_count = 0;
    for (float& phase : band_phase) phase = 0.0f;
}
