// The pieces every scene frame is made of.
#include "scenes/scene_frame.h"

#include "display/surfaces.h"
#include "platform/kit3d.h"
#include "show/frame_input.h"
#include "show/show_state.h"

bool escape_read() {
    if (read_key() != escape_key) return false;
    quit_requested = 1;
    return true;
}

uint32_t show_time() { return now_ticks - show_start_ticks; }

void show_offscreen_port() {
    copy_pixels(offscreen_port, screen_port, whole_picture_rect, whole_picture_rect);
    make_port_current(screen_port);
}

void mark_whole_camera() { mark_camera_area(show_camera, 0, 0, picture_width, picture_rows); }
