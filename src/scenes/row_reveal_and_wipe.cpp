// Row reveal and wipe: a new background picture brought into the camera picture a little at
// a time, ending by itself. The row reveal copies two rows a frame, odd rows from the top
// down and even rows from the bottom up, and loads the top of the palette one colour a frame
// in its second half; the wipe closes in from both sides as two triangles while the rings
// recede behind it.
#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/kit2d.h"
#include "platform/kit3d.h"
#include "scenes/scene_frame.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "show/show_state.h"

int32_t reveal_count = 0;
int32_t wipe_count = 0;

namespace {

constexpr int32_t reveal_frames = 100;      // row pairs in the picture
constexpr int32_t palette_load_after = 54;  // from the 55th frame on, the palette loads
constexpr int32_t wipe_step = 20;
constexpr int32_t wipe_complete = 319;  // past this the wipe is over

// One frame of a row reveal with count n: rows 2n - 1 and 200 - 2n, and either a palette
// step or one more colour of `palette` at the top of the display palette.
void reveal_rows(int32_t& count, const PaletteEntry* palette) {
    bg_window_x = 0;
    bg_window_width = picture_width;
    int32_t n = ++count;
    bg_window_rows = 1;
    if (n <= reveal_frames) {
        bg_window_y = 2 * n - 1;
        copy_background_window();
        bg_window_y = picture_rows - 2 * n;
        copy_background_window();
        // Colour 310 - n + k takes entry k: at n = 100, colours 210..255 take entries 0..45.
        if (n > palette_load_after) write_palette_range(310 - n, 255, palette);
        else run_palette_effect();
    } else {
        effect_done = 1;
    }
    end_camera_update(show_camera);
    show_camera_picture(show_camera);
}

// Every row grows in from the left, widest at the top, and from the right, widest at the
// bottom. A segment wider than the row is limited to it by the copy.
void wipe_rows(int32_t n) {
    bg_window_rows = 1;
    for (int32_t row = 0; row < picture_rows; ++row) {
        bg_window_y = row;
        bg_window_x = 0;
        bg_window_width = n * (picture_rows - row) / picture_rows;
        copy_background_window();
        int32_t right = n * row / picture_rows;
        bg_window_width = right;
        bg_window_x = picture_width - right;
        copy_background_window();
    }
}

// The rings recede with the wipe, a whole unit for every ten columns: -2 on the first frame.
void place_rings_at_wipe_depth(int32_t n) {
    translate_matrix(placement_matrix, 0, 0, -(n / 10) * fixed_one, combine_replace);
    transform_shape(shape_table[0], placement_matrix, combine_replace);
}

}  // namespace

void row_reveal_frame() {
    if (!shape_frame_begins()) return;
    begin_camera_update(show_camera);
    // A second run in the same show would end at once: the count is never reset.
    if (reveal_count < 99) mark_whole_camera();
    reveal_rows(reveal_count, working_palette);
}

void wipe_reveal_frame() {
    if (!shape_frame_begins()) return;
    begin_camera_update(show_camera);
    mark_whole_camera();
    if (phase_first_frame) {
        wipe_count = 0;
        phase_first_frame = 0;
    }

    if (wipe_mode == 1) {
        run_palette_effect();
        // The frame that ends the wipe is still drawn in full.
        if (wipe_count > wipe_complete) effect_done = 1;
        wipe_count += wipe_step;
        int32_t n = wipe_count;
        wipe_rows(n);
        steer_rings();
        place_rings_at_wipe_depth(n);
        render_scene(world_scene);
        end_camera_update(show_camera);
        show_camera_picture(show_camera);
    } else {
        // Mode 2; the timeline sets no other value.
        reveal_rows(wipe_count, floor_palette_a);
    }
}
