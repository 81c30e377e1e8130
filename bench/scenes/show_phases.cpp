// The show's start-up in the content folder, and the timeline's steps before each phase,
// repeated here step for step (the timeline keeps them to itself, inside its one loop over
// the phases): the same switches in the same order, the same transitions of the 3D world.
//
// Sections: bring-up; the timeline's transitions; the steps before each phase.
#include "show_phases.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "assets/assets.h"
#include "cdaudio/cdaudio.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "dos/clock.h"
#include "host/settings.h"
#include "machine.h"
#include "platform/kit2d.h"
#include "platform/kit3d.h"
#include "platform/rtl.h"
#include "scenes/shape_motion.h"
#include "show/show.h"
#include "show/show_state.h"

namespace {

bool brought_up = false;
int phase_set_up = 0;  // the last phase whose steps have run; 0 before the pre-roll

// ---- bring-up ------------------------------------------------------------------------

// The clock's ticks as the next read will see them, without reading (a read moves the
// virtual clock on).
uint32_t clock_ticks_now() { return static_cast<uint32_t>(machine::clock::now_us() / 10000); }

// ---- the timeline's transitions ------------------------------------------------------

FixedReal fixed(float value) { return static_cast<FixedReal>(value * 65536.0); }

void move_show_camera_forward(float distance) { move_camera(show_camera, 0, 0, fixed(distance)); }

void place_mouse() {
    set_pointer_tracking(false);
    move_pointer(300, 180);
    set_pointer_tracking(true);
}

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
    for_each_polygon(shape_table[1], PolygonOperation::set_ambient, 19660);
    for_each_polygon(shape_table[1], PolygonOperation::set_diffuse, 26214);
    for_each_polygon(shape_table[1], PolygonOperation::set_specular, 32768);
}

void transition_t4() {
    remove_shape_from_scene(shape_table[1]);
    add_shape_to_scene(world_scene, shape_table[4]);
}

void transition_t5() {
    remove_shape_from_scene(shape_table[4]);
    add_shape_to_scene(world_scene, shape_table[2]);
}

// The show runs hundreds of frames of phase 25 before this, by which time shape 2 has flown
// all the way in: its modelling transform is the translation by 0. A benchmark run that
// skipped phase 25 gets the same.
void finish_reflective_fly_in() {
    translate_matrix(steer_matrix, 0, 0, 0, combine_replace);
    transform_shape(shape_table[2], steer_matrix, combine_replace);
}

void transition_t6() {
    for (uint8_t*& picture : background_images) {
        heap_release(picture);
        picture = nullptr;
    }
    for (WholeFile& picture : intro_pictures) {
        heap_release(picture.bytes);
        picture = {nullptr, 0};
    }
    style_shape(shape_table[2], 2);
    shape_table[1] = duplicate_shape(shape_table[2]);
    add_shape_to_scene(world_scene, shape_table[1]);
    destroy_shape_entry(4);
    destroy_shape_entry(0);
    phase_first_frame = 1;
    write_palette_range(1, 209, render_palette);
}

void transition_t7() {
    move_show_camera_forward(-5.0f);
    remove_shape_from_scene(shape_table[2]);
    remove_shape_from_scene(shape_table[1]);
    add_shape_to_scene(world_scene, shape_table[3]);
    write_palette_range(0, 255, render_palette);
    palette_effect = 6;
    shape_slot = 3;
    animation_backdrop = 1;
    phase_first_frame = 1;
    approach_active = 1;
    style_shape(shape_table[3], 4);
    set_texture_frame_step(texture_table[4], 1);
}

void transition_t8() {
    destroy_shape_entry(1);
    destroy_shape_entry(2);
    destroy_shape_entry(3);
}

// ---- the morph of shape 1 --------------------------------------------------------------

// The morph as start-up left it: phase 21 takes its first step.
struct MorphState {
    bool saved = false;
    FixedReal positions[160][3];
    int32_t step, leg;
} morph_at_start;

void save_morph_at_start() {
    std::memcpy(morph_at_start.positions, morph_positions, sizeof morph_positions);
    morph_at_start.step = morph_step;
    morph_at_start.leg = morph_leg;
    morph_at_start.saved = true;
}

// Morph steps the show has taken before each phase of the morph: one a frame of the phases
// before it, as many frames as a paced headless run draws in phases 21 and 22.
int morph_steps_before(int phase) {
    switch (phase) {
        case 21: return 0;
        case 22: return 967;
        case 23: return 967 + 959;
        default: return -1;
    }
}

// ---- the steps before each phase -------------------------------------------------------

// Show time at which each phase begins: its predecessor's mark, or for a phase after an
// open-ended one the moment a headless run reaches it.
constexpr uint32_t phase_start[34] = {
    0,     0,     380,   736,   1082,  1438,  2466,  3850,  5910,  6260,  6600,  6940,
    7290,  8673,  8818,  10050, 11167, 11192, 12530, 12531, 12671, 14161, 15540, 16908,
    18265, 19670, 20935, 23761, 25158, 26540, 27895, 29260, 30635, 32010,
};

void pre_roll() {
    resume_playback(0);
    show_start_ticks = read_clock();
    phase_first_frame = 0;
    bars_time_base = 0;
    bar_half_height = 5;
    column_half_width = 8;
}

void intro_sub_phase(int slot, int half_height, int half_width, uint32_t lead_ticks) {
    background_slot = slot;
    phase_first_frame = 1;
    uint32_t clock = read_clock();
    bar_half_height = half_height;
    column_half_width = half_width;
    now_ticks = clock;
    bars_time_base = clock - show_start_ticks - lead_ticks;
}

void steps_before(int phase) {
    switch (phase) {
        case 1: pre_roll(); break;
        case 2: intro_sub_phase(0, 10, 16, 22); break;
        case 3: intro_sub_phase(1, 15, 24, 30); break;
        case 4: intro_sub_phase(0, 20, 32, 50); break;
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
            save_morph_at_start();
            deform_active = 1;
            palette_effect = 8;
            break;
        case 22:
            set_morph_as_phase_begins(22);
            palette_effect = 9;
            break;
        case 23:
            // The shape's texture coordinates are projected from the morphed shape.
            set_morph_as_phase_begins(23);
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
        case 26:
            finish_reflective_fly_in();
            transition_t6();
            break;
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
        default: break;
    }
}

}  // namespace

bool bring_up_show(std::string* error) {
    if (brought_up) return true;
    const std::string run_dir = MODE13_RUN_DIR;
    if (chdir(run_dir.c_str()) != 0) {
        *error = "cannot enter the content folder " + run_dir;
        return false;
    }
    if (access("2gurl01.pcx", R_OK) != 0) {
        *error = "no generated content in " + run_dir + " (build the content target)";
        return false;
    }
    // A fixed time of day, so that the random choices of start-up are the same every run;
    // MODE13_TIME chooses another.
    const char* time_of_day = std::getenv("MODE13_TIME");
    if (!machine::load_settings_from("MODE13_VIDEO=headless\nMODE13_CLOCK=virtual\nMODE13_SOUND=off\n"
                                     "MODE13_REFRESH=0\nMODE13_TIME=" +
                                         std::string(time_of_day ? time_of_day : "12:00:00") +
                                         "\nMODE13_DISC=" + run_dir + "/mode13.cue\n",
                                     error) ||
        !machine::start_machine(error))
        return false;
    start_up();
    brought_up = true;
    return true;
}

bool enter_phase(int phase) {
    if (!brought_up || phase < phase_set_up || phase < 1 || phase > 33) return false;
    while (phase_set_up < phase) {
        ++phase_set_up;
        // The timeline's steps run when the previous phase's last frame has read the clock.
        if (phase_set_up > 1) pin_show_time(phase_start[phase_set_up]);
        current_phase = phase_set_up;
        steps_before(phase_set_up);
    }
    return true;
}

void set_morph_as_phase_begins(int phase) {
    int steps = morph_steps_before(phase);
    if (steps < 0 || !morph_at_start.saved) return;
    std::memcpy(morph_positions, morph_at_start.positions, sizeof morph_positions);
    morph_step = morph_at_start.step;
    morph_leg = morph_at_start.leg;
    for (int k = 0; k < steps; ++k) morph_step_shape();
}

void pin_show_time(uint32_t ticks) { show_start_ticks = clock_ticks_now() - ticks; }
