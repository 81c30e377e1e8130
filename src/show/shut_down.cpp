// Shutdown in its fixed order, once the timeline has returned (at its end or after Escape).
#include <initializer_list>

#include "assets/assets.h"
#include "cdaudio/cdaudio.h"
#include "display/surfaces.h"
#include "platform/kit2d.h"
#include "platform/kit3d.h"
#include "platform/rtl.h"
#include "scenes/shape_motion.h"
#include "show/show.h"

void shut_down() {
    stop_playback(0);

    destroy_camera(show_camera);
    destroy_scene(world_scene);
    // Entry 3 went when the scene that wore it was over.
    for (int entry : {0, 1, 2, 4}) destroy_texture(texture_table[entry]);
    destroy_matrix(placement_matrix);
    destroy_matrix(steer_matrix);
    destroy_spline(flight_spline);

    for (WholeFile& frame : animation_bank_a) heap_release(frame.bytes);
    for (WholeFile& frame : animation_bank_b) heap_release(frame.bytes);
    for (uint8_t* backdrop : texture_backdrops) heap_release(backdrop);

    release_bitmap_record(offscreen_bitmap);
    release_port_record(offscreen_port);
    release_bitmap_record(pan_bitmap);
    release_port_record(pan_port);

    close_2d_kit();

    int left_open = open_file_count();
    if (left_open != 0) print_out("%d open file(s) left about at exit!", left_open);
}
