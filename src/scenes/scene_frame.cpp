// The pieces every scene frame is made of.
#include "scenes/scene_frame.h"

#include "assets/assets.h"
#include "assets/fixed_real.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/kit3d.h"
#include "platform/rtl.h"
#include "show/frame_input.h"
#include "show/show_state.h"

bool escape_read() {
    if (read_key() != escape_key) return false;
    quit_requested = 1;
    return true;
}

bool early_frame_begins() {
    now_ticks = read_clock();
    if (escape_read()) return false;
    read_mouse_early();
    return true;
}

bool figure_frame_begins() {
    if (!early_frame_begins()) return false;
    run_palette_effect();
    return true;
}

void begin_figures_over_picture() {
    make_port_current(offscreen_port);
    write_image(picture_rect, background_images[0]);
    set_raster_operation(raster_invert);
}

void show_figures() {
    set_raster_operation(raster_replace);
    show_offscreen_port();
    run_palette_effect();
}

bool shape_frame_begins() {
    if (escape_read()) return false;
    read_mouse_shapes();
    now_ticks = read_clock();
    return true;
}

void fly_closer(Shape shape, Matrix matrix, float& depth) {
    depth -= depth * 0.125f;
    translate_matrix(matrix, 0, 0, to_fixed(-depth), combine_replace);
    transform_shape(shape, matrix, combine_replace);
}

void mark_window_only() {
    unmark_camera_area(show_camera, 0, 0, picture_width, picture_rows);
    mark_camera_area(show_camera, bg_window_x, bg_window_y, bg_window_width, bg_window_rows);
}

void draw_held_picture(const WholeFile& picture, const Rect* target) {
    if (picture.bytes && picture.length > 0)
        draw_pcx_image(picture.bytes, static_cast<size_t>(picture.length), nullptr, target);
}

uint32_t show_time() { return now_ticks - show_start_ticks; }

void show_offscreen_port() {
    copy_pixels(offscreen_port, screen_port, whole_picture_rect, whole_picture_rect);
    make_port_current(screen_port);
}

void mark_whole_camera() { mark_camera_area(show_camera, 0, 0, picture_width, picture_rows); }

int32_t wrapped_turn(int32_t turn, int32_t step, int32_t steps) {
    int64_t v = (int64_t{turn} + step) % steps;
    return static_cast<int32_t>(v < 0 ? v + steps : v);
}

int32_t wrapped_angle(int32_t angle, int32_t step) {
    constexpr int64_t turn = 360;
    int64_t v = int64_t{angle} + step;
    if (v < 0) v = (v % turn + turn) % turn;
    else if (v > turn) v = (v - 1) % turn + 1;
    return static_cast<int32_t>(v);
}
