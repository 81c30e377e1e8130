// The show's start-up in the content folder, and the timeline's own steps before each phase,
// run without the frames between them.
//
// Sections: bring-up; what the benchmark adds; the morph of shape 1; the steps before each
// phase.
#include "show_phases.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "assets/assets.h"
#include "cdaudio/cdaudio.h"
#include "dos/clock.h"
#include "machine.h"
#include "platform/kit3d.h"
#include "platform/rtl.h"
#include "scenes/shape_motion.h"
#include "settings/settings.h"
#include "show/show.h"
#include "show/show_state.h"

namespace {

bool brought_up = false;
int phase_set_up = 0;  // the last phase whose steps have run; 0 before the pre-roll

// ---- bring-up ------------------------------------------------------------------------

// The clock's ticks as the next read will see them, without reading (a read moves the
// virtual clock on).
uint32_t clock_ticks_now() { return static_cast<uint32_t>(machine::clock::now_us() / 10000); }

// ---- what the benchmark adds to the timeline's steps ---------------------------------

// The show runs hundreds of frames of phase 25 before this, by which time shape 2 has flown
// all the way in: its modelling transform is the translation by 0. A benchmark run that
// skipped phase 25 gets the same.
void finish_reflective_fly_in() {
    translate_matrix(steer_matrix, 0, 0, 0, combine_replace);
    transform_shape(shape_table[2], steer_matrix, combine_replace);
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

// The timeline's own steps, with the morph put where the show has it as its phases begin,
// and the reflective shape's fly-in finished before the twin shapes are made from it.
void steps_before(int phase) {
    if (phase == 1) {
        pre_roll();
        return;
    }
    if (phase == 21) save_morph_at_start();
    if (phase == 22 || phase == 23) set_morph_as_phase_begins(phase);
    if (phase == 26) finish_reflective_fly_in();
    prepare_phase(phase);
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
