// Animated texture: shape 3 in multi-frame textures. In the window variant it flies in over
// a window of the background picture while its texture's frame swings 0..9 and back; in the
// backdrop variant the whole background is the texture backdrop that the animated texture's
// frame selects, and later the shape travels along the flight spline.
#include <cstring>

#include "assets/assets.h"
#include "assets/fixed_real.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/check.h"
#include "platform/kit3d.h"
#include "scenes/scene_frame.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "show/show_state.h"

float texture_approach_depth = 160.0f;
float flight_position = 0.0f;
int32_t texture_frame = 9;
int32_t texture_frame_falling = 1;
int32_t backdrop_count = 0;
int32_t backdrop_frame = 0;

namespace {

constexpr float arrival_depth = 0.4f;
constexpr int backdrop_advance_calls = 3;
constexpr int backdrop_pictures = 6;
constexpr int last_texture_frame = 9;
constexpr size_t header_bytes = sizeof(PictureImageHeader);
constexpr size_t picture_bytes = size_t(camera_picture_pitch) * picture_rows;

void approach() {
    if (!approach_active) return;
    if (texture_approach_depth > arrival_depth) {
        fly_closer(shape_table[3], placement_matrix, texture_approach_depth);
    } else {
        approach_active = 0;
    }
}

// One hundredth of the closed path a frame; the position is used before it is advanced. The
// sums are single precision, as all motion is: the 100th gives just under 1.0, the 101st
// about 1.01, which drops back to about 0.01.
void fly_along_spline() {
    FixedReal point[3] = {0, 0, 0};
    FixedReal tangent[3] = {0, 0, 0};
    evaluate_spline(flight_spline, 1, to_fixed(flight_position), point, tangent);
    translate_matrix(placement_matrix, point[0], point[1], point[2], combine_replace);
    transform_shape(shape_table[3], placement_matrix, combine_replace);
    flight_position += 0.01f;
    if (flight_position > 1.0f) flight_position -= 1.0f;
}

// Frames 8, 7, ... 0, 1, ... 9, 8, ... from the load values. A frame the texture does not
// have is refused by the kit and leaves it as it was.
void swing_texture_frame() {
    if (texture_frame_falling == 1) {
        if (--texture_frame == 0) texture_frame_falling = 0;
    } else {
        if (++texture_frame == last_texture_frame) texture_frame_falling = 1;
    }
    set_texture_frame(texture_table[3], texture_frame);
}

}  // namespace

// Every third call advances the animated texture and copies the backdrop its frame selects
// as one block; the other calls copy the current backdrop's 320 visible columns. A frame
// with no backdrop picture (the texture has more frames than there are backdrops) keeps the
// one shown before.
void animation_background_draw() {
    if (++backdrop_count == backdrop_advance_calls) {
        backdrop_count = 0;
        advance_texture_frame(texture_table[4]);
        int frame = get_texture_frame(texture_table[4]);
        if (frame >= 0 && frame < backdrop_pictures) backdrop_frame = frame;
        MODE13_CHECK(backdrop_frame >= 0 && backdrop_frame < backdrop_pictures, "backdrop %d", int(backdrop_frame));
        const uint8_t* picture = texture_backdrops[backdrop_frame];
        if (picture && camera_raster) std::memcpy(camera_raster, picture + header_bytes, picture_bytes);
        mark_whole_camera();
        return;
    }
    bg_window_x = 0;
    bg_window_y = 0;
    bg_window_width = picture_width;
    bg_window_rows = picture_rows;
    copy_picture_window(texture_backdrops[backdrop_frame]);
}

void animated_texture_frame() {
    if (!shape_frame_begins()) return;
    begin_camera_update(show_camera);
    if (!animation_backdrop) run_palette_effect();

    if (phase_first_frame) {
        phase_first_frame = 0;
        texture_approach_depth = 160.0f;
        mark_whole_camera();
    } else {
        mark_window_only();
    }

    approach();
    bg_window_x = 60;
    bg_window_y = 15;
    bg_window_width = 200;
    bg_window_rows = 170;
    steer_shape();

    if (animation_backdrop) {
        if (spline_flight) fly_along_spline();
        animation_background_draw();
    } else {
        copy_background_window();
        swing_texture_frame();
    }

    render_scene(world_scene);
    end_camera_update(show_camera);
    show_camera_picture(show_camera);
}
