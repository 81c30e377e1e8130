// The palette effects engine: one step of the selected effect per call, and the two ways of
// bringing in the palette that palette_choice selects.
#pragma once

#include "platform/kit2d.h"

extern PaletteEntry working_palette[256];  // source of effects 1, 2 and 5
extern PaletteEntry output_palette[256];   // the palette image last built for the display

// The engine's own state, kept from call to call.
extern float cycle_offset_fwd;
extern float cycle_offset_back;
extern float window_offset;
extern float fade_factor;
extern int fade_in_count;
extern float band_phase[6];  // entries 1..5 used, for bands 1..5

void run_palette_effect();
void install_palette_choice();
void show_palette_choice();
