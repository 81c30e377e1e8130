// Stand-ins for the twelve scene renderers, used until the real scenes replace them. Each runs
// its scene's frame prologue (clock, key, Escape, mouse handler), clears phase_first_frame
// and completes a display frame without drawing anything new, so that the timeline, the
// input and the display's pacing run as in the real show. The stand-ins of the open-ended
// scenes end their phase at once.
#include "display/surfaces.h"
#include "platform/kit2d.h"
#include "platform/kit3d.h"
#include "platform/rtl.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

namespace {

constexpr int escape_key = 27;
const Rect whole_screen = {0, 0, 320, 200};

// The early scenes read the clock before the key; the later ones after the mouse handler.
bool early_prologue() {
    now_ticks = read_clock();
    if (read_key() == escape_key) {
        quit_requested = 1;
        return false;
    }
    read_mouse_early();
    return true;
}

bool late_prologue(void (*mouse_handler)()) {
    if (read_key() == escape_key) {
        quit_requested = 1;
        return false;
    }
    mouse_handler();
    now_ticks = read_clock();
    return true;
}

void complete_2d_frame() {
    phase_first_frame = 0;
    copy_pixels(offscreen_port, screen_port, whole_screen, whole_screen);
}

void complete_3d_frame() {
    phase_first_frame = 0;
    begin_camera_update(show_camera);
    end_camera_update(show_camera);
    show_camera_picture(show_camera);
}

}  // namespace

void intro_bars_frame() {
    if (early_prologue()) complete_2d_frame();
}

void rotating_stars_frame() {
    if (early_prologue()) complete_2d_frame();
}

void wave_lines_frame() {
    if (early_prologue()) complete_2d_frame();
}

void orbiting_discs_frame() {
    if (early_prologue()) complete_2d_frame();
}

void row_reveal_frame() {
    if (!late_prologue(read_mouse_shapes)) return;
    complete_3d_frame();
    effect_done = 1;
}

void wipe_reveal_frame() {
    if (!late_prologue(read_mouse_shapes)) return;
    complete_3d_frame();
    effect_done = 1;
}

void shape_approach_frame() {
    if (late_prologue(read_mouse_shapes)) complete_3d_frame();
}

void animated_texture_frame() {
    if (late_prologue(read_mouse_shapes)) complete_3d_frame();
}

void shape_over_background_frame() {
    if (late_prologue(read_mouse_shapes)) complete_3d_frame();
}

void reflective_shape_frame() {
    if (!late_prologue(read_mouse_shapes)) return;
    complete_3d_frame();
    effect_done = 1;
}

void twin_shapes_frame() {
    if (late_prologue(read_mouse_shapes)) complete_3d_frame();
}

void quadrant_pan_frame() {
    if (late_prologue(read_mouse_pan)) complete_2d_frame();
}
