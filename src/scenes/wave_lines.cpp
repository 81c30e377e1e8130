// Wave lines: four horizontal sine waves swept with the 1 x 10 pen in invert mode over the
// first background picture. The waves travel at the mouse's speed, their amplitude swings
// between +25 and -25, and with wave_drift on the upper two slide down while the lower two
// slide up through them.
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/check.h"
#include "platform/kit2d.h"
#include "scenes/scene_frame.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

float wave_amplitude = 25.0f;
float wave_amplitude_step = -5.0f;
int32_t wave_step_count = 0;
int32_t wave_phase = 0;
int32_t wave_offset = 0;

namespace {

constexpr int half_period_frames = 10;
constexpr int wrap_steps = 360;  // 360 itself is a valid phase and is not wrapped
constexpr int drift_step = 4;
constexpr int drift_wrap = 100;
constexpr int wave_points = 41;
constexpr int half_wave_points = 21;  // points 21..40 repeat 1..20
constexpr int point_spacing = 18;     // table steps between neighbouring points

// A triangle wave between -25 and +25 with a period of 20 frames.
void swing_amplitude() {
    if (++wave_step_count > half_period_frames) {
        wave_step_count = 1;
        wave_amplitude_step = -wave_amplitude_step;
    }
    wave_amplitude += wave_amplitude_step;
}

void drift() {
    if (wave_drift != 1) return;
    wave_offset += drift_step;
    if (wave_offset == drift_wrap) wave_offset = 0;
}

void travel() { wave_phase = wrapped_angle(wave_phase, static_cast<int32_t>(spin_speed)); }

// Two periods across the width: only the y values change, the x values are the timeline's.
void shape_wave() {
    for (int i = 0; i < half_wave_points; ++i) {
        int j = point_spacing * i + wave_phase;
        if (j > wrap_steps) j -= wrap_steps;
        if (j < 0) j += wrap_steps;
        MODE13_CHECK(j >= 0 && j < 432, "wave point %d at table step %d", i, j);
        int16_t y = static_cast<int16_t>(static_cast<int>(wave_amplitude * sine_table[j]));
        point_list_b[i].y = y;
        point_list_b[i + 20].y = y;
    }
}

// A point (x, y) of the list lands at (x - ox, y - oy) of the port for origin (ox, oy).
void draw_line_at_origin(int origin_y) {
    set_port_origin(0, origin_y);
    draw_polyline(wave_points, point_list_b);
}

}  // namespace

void wave_lines_frame() {
    if (!figure_frame_begins()) return;

    if (phase_first_frame == 1) {
        phase_first_frame = 0;
        wave_amplitude = 25.0f;
    }
    swing_amplitude();
    drift();
    travel();
    shape_wave();
    run_palette_effect();

    begin_figures_over_picture();
    draw_line_at_origin(-25 - wave_offset);
    draw_line_at_origin(-75 - wave_offset);
    draw_line_at_origin(-125 + wave_offset);
    draw_line_at_origin(-175 + wave_offset);

    set_port_origin(0, 0);
    show_figures();
}
