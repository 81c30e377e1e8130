// Quadrant pan: a 320 x 200 view into the 520 x 400 picture of pan_port, travelling on a
// circle (or standing still), whole or as four quadrants whose views travel in mirrored
// directions; an 18-frame animation swings forwards and backwards over it in invert mode.
#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/check.h"
#include "platform/kit2d.h"
#include "platform/rtl.h"
#include "scenes/scene_frame.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

int32_t pan_angle = 0;
int32_t pan_x = 100;
int32_t pan_y = 100;
int32_t anim_frame = 0;
int32_t anim_falling = 0;

namespace {

constexpr int wrap_steps = 360;
constexpr int turn_step = 10;
constexpr int pan_radius = 100;
constexpr int last_anim_frame = 17;

// Forwards the angle runs 10 .. 360, then 10 again; backwards it never falls below 1.
void turn() {
    if (!pan_backward) {
        pan_angle += turn_step;
        if (pan_angle > wrap_steps) pan_angle -= wrap_steps;
    } else {
        pan_angle -= turn_step;
        if (pan_angle < 1) pan_angle += wrap_steps;
    }
}

void copy_view(int x0, int y0, int x1, int y1, const Rect& destination) {
    Rect source;
    set_rectangle(&source, x0, y0, x1, y1);
    copy_pixels(pan_port, offscreen_port, source, destination);
    pan_x = source.x0;
    pan_y = source.y0;
}

// The quadrants' views move with a and b mirrored (negated) across the middle lines; the
// pictures themselves are copied as they are, not flipped.
void copy_quadrants(int a, int b) {
    copy_view(100 + a, 100 + b, 260 + a, 200 + b, Rect{0, 0, 160, 100});
    copy_view(260 - a, 100 + b, 420 - a, 200 + b, Rect{160, 0, 320, 100});
    copy_view(100 + a, 200 - b, 260 + a, 300 - b, Rect{0, 100, 160, 200});
    copy_view(260 - a, 200 - b, 420 - a, 300 - b, Rect{160, 100, 320, 200});
}

// An animation slot that holds no picture draws nothing.
void invert_animation_frame() {
    const WholeFile* bank = pan_variant == 2 ? animation_bank_b : animation_bank_a;
    if (anim_frame < 0 || anim_frame > last_anim_frame) return;
    draw_held_picture(bank[anim_frame], nullptr);
}

void swing_animation() {
    if (anim_frame == last_anim_frame) anim_falling = 1;
    if (anim_frame == 0) anim_falling = 0;
    anim_frame += anim_falling ? -1 : 1;
}

}  // namespace

void quadrant_pan_frame() {
    if (escape_read()) return;
    read_mouse_pan();
    now_ticks = read_clock();

    if (phase_first_frame || palette_hits) {
        phase_first_frame = 0;
        pick_other_pan_palette();
    }
    run_palette_effect();

    turn();
    int a = 0, b = 0;
    if (pan_variant != 2) {
        MODE13_CHECK(pan_angle >= 0 && pan_angle < 432, "pan at table step %d", int(pan_angle));
        a = static_cast<int>(pan_radius * sine_table[pan_angle]);
        b = static_cast<int>(pan_radius * cosine_table[pan_angle]);
    }
    pan_x = 100 + a;
    pan_y = 100 + b;

    make_port_current(pan_port);
    if (!quadrant_mode) {
        copy_view(pan_x, pan_y, pan_x + 320, pan_y + 200, whole_picture_rect);
    } else {
        copy_quadrants(a, b);
    }
    run_palette_effect();

    make_port_current(offscreen_port);
    set_raster_operation(raster_invert);
    invert_animation_frame();
    set_raster_operation(raster_replace);
    show_offscreen_port();
    run_palette_effect();

    swing_animation();
}
