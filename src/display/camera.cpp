// The camera that the 3D scenes render through, and the world scene it looks at.
#include "assets/assets.h"
#include "assets/fixed_real.h"
#include "display/surfaces.h"
#include "platform/rtl.h"

void set_up_camera() {
    show_camera = create_camera(320, 200);
    if (show_camera == Camera::none) {
        close_3d_kit();
        print_out("CreateCamera failed!\n");
        exit_program(-1);
    }
    set_camera_near_clip(show_camera, to_fixed(0.1));
    set_camera_viewport(show_camera, 0, 0, 320, 200);
    set_camera_view_window(show_camera, to_fixed(0.2), to_fixed(0.15));
    set_camera_background_colour(show_camera, 0, 0, 0);
    // 8 units back from the origin, looking towards the rings at z = -100.
    move_camera(show_camera, 0, 0, to_fixed(-8.0));
    reset_modelling_transform();

    begin_camera_update(show_camera);
    clear_camera_picture(show_camera);
    end_camera_update(show_camera);

    // The kit has installed its colours on opening: they are palette choice 6.
    read_palette_range(0, 255, render_palette);
}

void build_world_scene() {
    world_scene = create_scene();
    add_light_to_scene(world_scene, scene_light);
    add_shape_to_scene(world_scene, shape_table[0]);
}
