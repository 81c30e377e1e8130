// Shape over background: a shape flies in from the depth, slowing as it comes, over a
// 220 x 180 window of the background picture, and turns as the mouse steers it. Shape 1
// morphs while deform_active is set; the reflective shape wears texture coordinates taken
// from its turned normals. While palette_hits is set each follows its palette schedule, the
// reflective shape's ending in the fade to black that ends phase 25.
#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/kit3d.h"
#include "scenes/scene_frame.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "show/show_state.h"

float zoom_depth = 256.0f;
float zoom_depth_second = 256.0f;

namespace {

constexpr float fly_in_start = 256.0f;

// Rows of a palette schedule: applied in order whenever show time is past `after`, so the
// last row that holds wins.
struct ScheduleRow {
    uint32_t after;
    int32_t effect;
    bool fade;  // also starts the fade to black
};
constexpr ScheduleRow shape_schedule[] = {
    {17645, 10, false},
    {17810, 8, false},
    {17984, 10, false},
    {18164, 8, false},
};
constexpr ScheduleRow reflective_schedule[] = {
    {19025, 11, false}, {19183, 9, false}, {19360, 11, false}, {19529, 9, false}, {19670, 5, false},
    {20375, 10, false}, {20540, 9, false}, {20715, 10, false}, {20886, 9, true},
};

template <size_t N>
void apply_schedule(const ScheduleRow (&rows)[N]) {
    uint32_t t = show_time();
    for (const ScheduleRow& row : rows) {
        if (t <= row.after) continue;
        if (row.fade) palette_fade_on = 1;
        palette_effect = row.effect;
    }
}

void set_shape_window() {
    bg_window_x = 50;
    bg_window_y = 10;
    bg_window_width = 220;
    bg_window_rows = 180;
}

void set_whole_window() {
    bg_window_x = 0;
    bg_window_y = 0;
    bg_window_width = picture_width;
    bg_window_rows = picture_rows;
}

// One step a frame, an eighth of the way: -224, -196, -171.5, ...; from the 125th step the
// translation truncates to 0 and the shape stays at the origin.
void fly_in(Shape shape, float& depth) {
    if (depth > 0.0f) fly_closer(shape, steer_matrix, depth);
}

// The frame both scenes share, in its order. The reflective shape restarts its fly-in on a
// phase's first frame before the key is read, so its palette steps never see
// phase_first_frame; both refresh the whole screen from the whole picture on that frame, so
// that a phase opens clean whatever the screen outside the window held.
void shape_frame(bool reflective) {
    bool opens_phase = false;
    if (reflective && phase_first_frame) {
        zoom_depth_second = fly_in_start;
        phase_first_frame = 0;
        opens_phase = true;
    }
    if (!shape_frame_begins()) return;
    if (palette_hits) {
        if (reflective) apply_schedule(reflective_schedule);
        else apply_schedule(shape_schedule);
    }
    begin_camera_update(show_camera);
    run_palette_effect();

    set_shape_window();
    if (!reflective && phase_first_frame) {
        phase_first_frame = 0;
        zoom_depth = fly_in_start;
        opens_phase = true;
    }
    if (opens_phase) {
        set_whole_window();
        mark_whole_camera();
    } else {
        mark_window_only();
    }

    Shape shape = shape_table[1];
    if (reflective) shape = shape_slot >= 0 && shape_slot <= 4 ? shape_table[shape_slot] : Shape::none;
    fly_in(shape, reflective ? zoom_depth_second : zoom_depth);
    copy_background_window();
    run_palette_effect();
    if (reflective) update_reflection_coordinates(shape);
    else if (deform_active) morph_step_shape();

    steer_shape();
    render_scene(world_scene);
    end_camera_update(show_camera);
    show_camera_picture(show_camera);
    run_palette_effect();
}

}  // namespace

void shape_over_background_frame() { shape_frame(false); }

void reflective_shape_frame() { shape_frame(true); }
