// Shape approach: the rings fly in out of the depth over a window of the background
// picture, quickly at first and more and more slowly, then turn as the mouse steers them.
// After the first frame only the window is refreshed on the screen.
#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/kit3d.h"
#include "scenes/scene_frame.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "show/frame_input.h"
#include "show/show_state.h"

float approach_depth = 160.0f;

namespace {

constexpr float arrival_depth = 0.4f;

// An eighth of the distance left each frame; once arrived, a steering speed of exactly 0
// (the mouse on a centre line) is replaced for this frame's steering, so the rings turn.
void approach() {
    if (!approach_active) return;
    if (approach_depth > arrival_depth) {
        fly_closer(shape_table[0], placement_matrix, approach_depth);
    } else {
        if (steer_speed_y == 0.0f) steer_speed_y = 20.0f;
        if (steer_speed_x == 0.0f) steer_speed_x = -20.0f;
        approach_active = 0;
    }
}

}  // namespace

void shape_approach_frame() {
    if (!shape_frame_begins()) return;
    begin_camera_update(show_camera);
    run_palette_effect();

    if (phase_first_frame) {
        // The marks the previous scene left stay: this frame shows whatever they cover.
        phase_first_frame = 0;
        approach_active = 1;
    } else {
        mark_window_only();
    }

    bg_window_x = 50;
    bg_window_y = 15;
    bg_window_width = 215;
    bg_window_rows = 170;
    copy_background_window();
    run_palette_effect();

    approach();
    steer_rings();
    render_scene(world_scene);
    end_camera_update(show_camera);
    show_camera_picture(show_camera);
    run_palette_effect();
}
