// Twin shapes: two copies of one shape, reflection-mapped, turning in opposite senses on the
// camera's plain background. They drift towards the viewer; from show time 23420 the palette
// cycles through the seven choices every frame, and after 23590 both shapes jump to a new
// random depth every frame.
#include "assets/assets.h"
#include "assets/fixed_real.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/kit3d.h"
#include "scenes/scene_frame.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "show/show_state.h"

namespace {

constexpr uint32_t cycling_from = 23420;
constexpr uint32_t jumping_after = 23590;
constexpr FixedReal drift_per_frame = 327;  // about 0.005 along the world's depth axis
constexpr int palette_choices = 7;

void transform_both(Matrix matrix, int combine) {
    transform_shape(shape_table[1], matrix, combine);
    transform_shape(shape_table[2], matrix, combine);
}

// Both shapes to the same depth, -2.0 to -11.0, chosen anew each frame.
void jump_to_random_depth() {
    int q = random_below(80) / 8;
    translate_matrix(steer_matrix, 0, 0, to_fixed(-(q + 2.0)), combine_replace);
    transform_both(steer_matrix, combine_replace);
}

void steer_twins() {
    shape_slot = 1;
    steer_sign = -1;
    steer_shape();
    shape_slot = 2;
    steer_sign = 1;
    steer_shape();
}

}  // namespace

void twin_shapes_frame() {
    if (!shape_frame_begins()) return;
    begin_camera_update(show_camera);

    if (phase_first_frame) {
        // Both shapes start turned alike.
        phase_first_frame = 0;
        get_shape_joint_transform(shape_table[2], placement_matrix);
        transform_shape_joint(shape_table[1], placement_matrix, combine_replace);
        mark_whole_camera();
    }

    uint32_t t = show_time();
    if (t < cycling_from) {
        translate_matrix(steer_matrix, 0, 0, drift_per_frame, combine_replace);
        transform_both(steer_matrix, combine_after);
    } else {
        if (++palette_choice >= palette_choices) palette_choice = 0;
        show_palette_choice();
        if (t > jumping_after) jump_to_random_depth();
    }

    mark_whole_camera();
    clear_camera_picture(show_camera);
    steer_twins();
    update_reflection_coordinates(shape_table[1]);
    update_reflection_coordinates(shape_table[2]);
    render_scene(world_scene);
    end_camera_update(show_camera);
    show_camera_picture(show_camera);
}
