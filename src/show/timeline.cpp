// The show timeline: the pre-roll, then 34 phases run by the clock, with the switches and
// the rearrangements of the 3D world between them.
//
// Sections: phase loops; pre-roll and intro sub-phases; transitions; the timeline;
// final fade and point lists.
#include <cstdint>

#include "assets/assets.h"
#include "cdaudio/cdaudio.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/kit2d.h"
#include "platform/kit3d.h"
#include "platform/rtl.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "show/phase_marks.h"
#include "show/show.h"
#include "show/show_state.h"

namespace {

// ---- phase loops ---------------------------------------------------------------------

void begin_phase(int phase) {
    current_phase = phase;
    report_show_phase(phase);
}

// Both loops test before each frame, so a phase whose condition already fails runs no frame.
// They test the now_ticks that the last frame stored; the clock itself is not read here.
void run_timed_phase(int phase, uint32_t mark, void (*frame)()) {
    begin_phase(phase);
    while (now_ticks - show_start_ticks < mark && !quit_requested) frame();
}

void run_open_phase(int phase, void (*frame)()) {
    begin_phase(phase);
    while (!effect_done && !quit_requested) frame();
}

// ---- pre-roll and intro sub-phases ---------------------------------------------------

void run_pre_roll() {
    resume_playback(0);

    show_start_ticks = read_clock();
    do {
        now_ticks = read_clock();
    } while (now_ticks - show_start_ticks < pre_roll_ticks);

    phase_first_frame = 0;

    // The time origin of every mark.
    show_start_ticks = read_clock();
    now_ticks = read_clock();
    bars_time_base = now_ticks - show_start_ticks;
    while (now_ticks - show_start_ticks < intro_wait_ticks) now_ticks = read_clock();

    bar_half_height = 5;
    column_half_width = 8;
}

// The bars scene counts its time from bars_time_base, so that each sub-phase's count starts
// at lead_ticks.
void prepare_intro_sub_phase(int slot, int half_height, int half_width, uint32_t lead_ticks) {
    background_slot = slot;
    phase_first_frame = 1;
    uint32_t clock = read_clock();
    bar_half_height = half_height;
    column_half_width = half_width;
    now_ticks = clock;
    bars_time_base = clock - show_start_ticks - lead_ticks;
}

// ---- transitions ---------------------------------------------------------------------

FixedReal fixed(float value) { return static_cast<FixedReal>(value * 65536.0); }

// Along the camera's own forward axis; the camera looks along -z of the world.
void move_show_camera_forward(float distance) { move_camera(show_camera, 0, 0, fixed(distance)); }

// The pointer reads this position until the viewer moves the mouse.
void place_mouse() {
    set_pointer_tracking(false);
    move_pointer(300, 180);
    set_pointer_tracking(true);
}

// A destroyed handle is cleared so that a later look-up finds the empty slot, not a handle
// the kit may have given to a new object.
void destroy_shape_entry(int entry) {
    destroy_shape(shape_table[entry]);
    shape_table[entry] = Shape::none;
}

void transition_t1() {
    move_show_camera_forward(-6.0f);
    remove_shape_from_scene(shape_table[0]);
    add_shape_to_scene(world_scene, shape_table[3]);
}

void transition_t2() {
    destroy_texture(texture_table[3]);
    texture_table[3] = Texture::none;
    remove_shape_from_scene(shape_table[3]);
    add_shape_to_scene(world_scene, shape_table[1]);
    move_show_camera_forward(5.0f);
}

void transition_t3() {
    style_shape(shape_table[1], 1);
    set_reflectances(shape_table[1], 0.3, 0.4, 0.5);
}

void transition_t4() {
    remove_shape_from_scene(shape_table[1]);
    add_shape_to_scene(world_scene, shape_table[4]);
}

void transition_t5() {
    remove_shape_from_scene(shape_table[4]);
    add_shape_to_scene(world_scene, shape_table[2]);
}

void release_background_and_intro_pictures() {
    for (uint8_t*& picture : background_images) {
        heap_release(picture);
        picture = nullptr;
    }
    for (WholeFile& picture : intro_pictures) {
        heap_release(picture.bytes);
        picture = {nullptr, 0};
    }
}

void transition_t6() {
    release_background_and_intro_pictures();
    style_shape(shape_table[2], 2);
    // The shape entry 1 held before is no longer used.
    shape_table[1] = duplicate_shape(shape_table[2]);
    add_shape_to_scene(world_scene, shape_table[1]);
    destroy_shape_entry(4);
    destroy_shape_entry(0);
    phase_first_frame = 1;
    // Colour c takes entry c - 1 of the palette.
    if (!quit_requested) write_palette_range(1, 209, render_palette);
}

void transition_t7() {
    if (quit_requested) return;
    move_show_camera_forward(-5.0f);
    remove_shape_from_scene(shape_table[2]);
    remove_shape_from_scene(shape_table[1]);
    add_shape_to_scene(world_scene, shape_table[3]);
    write_palette_range(0, 255, render_palette);
    palette_effect = 6;  // a value for which the engine does nothing
    shape_slot = 3;
    animation_backdrop = 1;
    phase_first_frame = 1;
    approach_active = 1;
    style_shape(shape_table[3], 4);
    // style_shape leaves a texture's frames standing still; this makes them play again.
    set_texture_frame_step(texture_table[4], 1);
}

void transition_t8() {
    destroy_shape_entry(1);
    destroy_shape_entry(2);
    destroy_shape_entry(3);
}

}  // namespace

// ---- the timeline --------------------------------------------------------------------

namespace {

// The scene each phase runs, by phase number; phase_marks says when each ends.
// A table laid out by hand, a row a line:
// clang-format off
void (*const phase_frames[phase_count + 1])() = {
    nullptr,  // no phase 0
    intro_bars_frame, intro_bars_frame, intro_bars_frame, intro_bars_frame,  // 1 to 4
    rotating_stars_frame, rotating_stars_frame, rotating_stars_frame,  // 5 to 7
    wave_lines_frame, wave_lines_frame, wave_lines_frame, wave_lines_frame,  // 8 to 11
    orbiting_discs_frame,  // 12
    row_reveal_frame,  // 13
    shape_approach_frame, shape_approach_frame,  // 14, 15
    wipe_reveal_frame,  // 16
    animated_texture_frame,  // 17
    wipe_reveal_frame,  // 18
    shape_over_background_frame, shape_over_background_frame, shape_over_background_frame,  // 19 to 21
    shape_over_background_frame, shape_over_background_frame,                               // 22, 23
    reflective_shape_frame, reflective_shape_frame,  // 24, 25
    twin_shapes_frame,  // 26
    quadrant_pan_frame, quadrant_pan_frame, quadrant_pan_frame,  // 27 to 29
    animated_texture_frame, animated_texture_frame,  // 30, 31
    quadrant_pan_frame, quadrant_pan_frame,  // 32, 33
    final_fade,  // 34
};
// clang-format on

}  // namespace

void prepare_phase(int phase) {
    switch (phase) {
        case 2: prepare_intro_sub_phase(0, 10, 16, 22); break;
        case 3: prepare_intro_sub_phase(1, 15, 24, 30); break;
        case 4: prepare_intro_sub_phase(0, 20, 32, 50); break;
        case 5:
            place_mouse();
            palette_effect = 1;
            deform_active = 0;
            approach_active = 0;
            phase_first_frame = 1;
            break;
        case 6:
            palette_effect = 2;
            deform_active = 0;
            approach_active = 1;
            break;
        case 7: deform_active = 1; break;
        case 8:
            reset_point_lists();
            phase_first_frame = 1;
            steer_sign = 1;
            break;
        case 9: wave_drift = 1; break;
        case 10: wave_drift = 0; break;
        case 11: wave_drift = 1; break;
        case 12:
            // >= so that a choice already past the last palette wraps too.
            palette_choice += 1;
            if (palette_choice >= 6) palette_choice = 0;
            install_palette_choice();
            break;
        case 13: background_slot = 2; break;
        case 14:
            phase_first_frame = 1;
            palette_effect = 5;
            steer_sign = 1;
            break;
        case 15: rings_cascade = 1; break;
        case 16:
            background_slot = 1;
            effect_done = 0;
            wipe_mode = 1;
            break;
        case 17:
            transition_t1();
            shape_slot = 3;
            palette_effect = 5;
            approach_active = 1;
            break;
        case 18:
            phase_first_frame = 1;
            background_slot = 3;
            effect_done = 0;
            wipe_mode = 2;
            break;
        case 19:
            transition_t2();
            background_slot = 3;
            shape_slot = 1;
            deform_active = 0;
            palette_direct = 1;
            phase_first_frame = 1;
            palette_effect = 7;
            break;
        case 20: phase_first_frame = 1; break;
        case 21:
            deform_active = 1;
            palette_effect = 8;
            break;
        case 22: palette_effect = 9; break;
        case 23:
            transition_t3();
            palette_hits = 1;
            palette_effect = 8;
            break;
        case 24:
            shape_slot = 4;
            palette_effect = 9;
            transition_t4();
            phase_first_frame = 1;
            break;
        case 25:
            shape_slot = 2;
            palette_effect = 5;
            effect_done = 0;
            palette_fade_on = 0;
            palette_direct = 0;
            phase_first_frame = 1;
            transition_t5();
            break;
        case 26: transition_t6(); break;
        case 27:
            palette_hits = 0;
            phase_first_frame = 1;
            palette_effect = 4;
            break;
        case 28:
            phase_first_frame = 1;
            quadrant_mode = 1;
            break;
        case 29:
            palette_hits = 1;
            quadrant_mode = 0;
            break;
        case 30:
            place_mouse();
            transition_t7();
            break;
        case 31: spline_flight = 1; break;
        case 32:
            transition_t8();
            pan_variant = 2;
            palette_hits = 0;
            phase_first_frame = 1;
            palette_effect = 4;
            quadrant_mode = 0;
            break;
        case 33: palette_hits = 1; break;
        case 34: effect_done = 0; break;
        default: break;  // phase 1: the pre-roll has set it up
    }
}

void run_show_timeline() {
    run_pre_roll();
    for (int phase = 1; phase <= phase_count; ++phase) {
        prepare_phase(phase);
        if (phase_marks[phase] == open_ended) run_open_phase(phase, phase_frames[phase]);
        else run_timed_phase(phase, phase_marks[phase], phase_frames[phase]);
    }
    begin_phase(0);
}

// ---- final fade and point lists ------------------------------------------------------

// Not paced by the clock: the writes follow one another as fast as the display takes them.
// Colour 255 keeps its value throughout.
void final_fade() {
    for (int step = 0; step < 1024; ++step) {
        uint16_t value = static_cast<uint16_t>(65535 - 64 * step);
        for (int i = 0; i < 255; ++i) output_palette[i] = {value, value, value};
        write_palette_range(0, 255, output_palette);
    }
    effect_done = 1;
}

// Puts point_list_b back in the shape the wave lines expect, after the stars used it.
void reset_point_lists() {
    for (int i = 0; i <= 40; ++i) point_list_b[i] = {static_cast<int16_t>(8 * i), 0};
}
