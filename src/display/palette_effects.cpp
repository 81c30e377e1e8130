#include "display/palette_effects.h"

PaletteEntry working_palette[256];
PaletteEntry output_palette[256];
float cycle_offset_fwd;
float cycle_offset_back;
float window_offset;
float fade_factor;
int fade_in_count;
float band_phase[6];

void run_palette_effect() {}
void install_palette_choice() {}
void show_palette_choice() {}
