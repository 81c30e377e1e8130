// The display's show-wide objects: the camera and scene, the three ports, the background
// window, the shared tables and the 3D kit's own palette.
#include "display/surfaces.h"

Camera show_camera;
Scene world_scene;

Port* screen_port;
Bitmap* screen_bitmap;
Port* offscreen_port;
Bitmap* offscreen_bitmap;
Port* pan_port;
Bitmap* pan_bitmap;
Rect screen_rect;

int32_t bg_window_x;
int32_t bg_window_y;
int32_t bg_window_width;
int32_t bg_window_rows;

float sine_table[432];
float cosine_table[432];

PolygonRecord star_polygon_record;
Point point_list_a[41];
Point point_list_b[41];

PaletteEntry render_palette[256];
