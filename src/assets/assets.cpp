// The asset slots: filled once at start-up, released by the timeline and by shutdown.
#include "assets/assets.h"

Light scene_light;
Spline flight_spline;
Shape shape_table[5];
Texture texture_table[5];

uint8_t* texture_backdrops[6];
uint8_t* background_images[4];
WholeFile intro_pictures[2];
WholeFile animation_bank_a[18];
WholeFile animation_bank_b[18];
PaletteEntry floor_palette_a[256];
PaletteEntry floor_palette_b[256];
PaletteEntry floor_palette_c[256];
PaletteEntry show_palettes[6][256];
PaletteEntry pan_palettes[4][256];

int32_t seed_pending = 1;
uint8_t* camera_raster;
Rect picture_rect;
