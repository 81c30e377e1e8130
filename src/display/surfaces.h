// Display surfaces: the camera and the world scene, the off-screen ports, the tables the
// scenes share, and the copy of a background window into the camera picture.
#pragma once

#include <cstdint>

#include "platform/kit2d.h"
#include "platform/kit3d.h"

extern Camera show_camera;
extern Scene world_scene;

extern Port* screen_port;
extern Bitmap* screen_bitmap;
extern Port* offscreen_port;
extern Bitmap* offscreen_bitmap;
extern Port* pan_port;
extern Bitmap* pan_bitmap;
extern Rect screen_rect;

// The window of the background picture that copy_background_window copies.
extern int32_t bg_window_x;
extern int32_t bg_window_y;
extern int32_t bg_window_width;
extern int32_t bg_window_rows;

// Entry i is sin(i / 57.2) and cos(i / 57.2).
extern float sine_table[432];
extern float cosine_table[432];

extern PolygonRecord star_polygon_record;
extern Point point_list_a[41];
extern Point point_list_b[41];

// The display palette as the 3D kit left it after opening (palette choice 6).
extern PaletteEntry render_palette[256];

void set_up_camera();
void build_world_scene();
void set_up_offscreen_surfaces();
void build_tables();
void copy_background_window();
// The same window copied from another picture of 324-byte rows (a texture backdrop).
void copy_picture_window(const uint8_t* picture);
