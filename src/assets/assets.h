// The asset catalogue: every shape, texture, picture and palette of the show, chosen at random
// where the catalogue has alternatives and loaded once at start-up.
#pragma once

#include <cstdint>

#include "platform/kit2d.h"
#include "platform/kit3d.h"

// The complete bytes of a PCX file held in memory, drawn later with draw_pcx_image.
struct WholeFile {
    uint8_t* bytes;  // nullptr when the file could not be read
    long length;
};

// 3D assets.
extern Light scene_light;
extern Spline flight_spline;
extern Shape shape_table[5];  // entry 0 the rings shape
extern Texture texture_table[5];

// 2D assets. Picture slots hold a PictureImage of 324 x 200 with 324-byte rows.
extern uint8_t* texture_backdrops[6];
extern uint8_t* background_images[4];
extern WholeFile intro_pictures[2];
extern WholeFile animation_bank_a[18];
extern WholeFile animation_bank_b[18];
extern PaletteEntry floor_palette_a[256];
extern PaletteEntry floor_palette_b[256];
extern PaletteEntry floor_palette_c[256];
extern PaletteEntry show_palettes[6][256];
extern PaletteEntry pan_palettes[4][256];

extern int32_t seed_pending;    // 1 at program start; cleared by the first random_below
extern uint8_t* camera_raster;  // the camera picture's pixels, rows 324 bytes apart
extern Rect picture_rect;       // (0, 0, 324, 200)

// A random integer from 0 to n - 1; seeds the generator on the first call.
int random_below(int n);
// Draws random_below(n) until the value differs from excluded; n is at least 2.
int random_below_except(int n, int excluded);

void load_shapes_and_textures();
// Every polygon's ambient, diffuse and specular reflectance, each as one pass over all
// polygons; the loader and the timeline both set them so.
void set_reflectances(Shape shape, double ambient, double diffuse, double specular);
void load_pictures();
void create_flight_spline();
void load_animation_frame(WholeFile* bank, int slot, const char* name);
// The same reading for an intro picture, whose failure is not detected: the slot stays empty.
void load_intro_picture(int slot, const char* name);

// The palette of a PCX file into 256 entries; a file that cannot be read, or is no PCX,
// leaves the palette unchanged.
void read_pcx_palette(const char* name, PaletteEntry* palette);
