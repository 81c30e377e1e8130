// Orbiting discs: six discs filled in invert mode over the first background picture, three
// on a circle round the centre a third of a turn apart and three at their mirror positions.
// The circle turns at the mouse's speed while its radius sweeps from 100 through 0 to -100.
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/check.h"
#include "platform/kit2d.h"
#include "scenes/scene_frame.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

int32_t disc_angle = 0;
float disc_orbit_radius = 100.0f;

namespace {

constexpr int wrap_steps = 360;
constexpr int third_of_a_turn = 120;

int32_t wrapped_past(int32_t angle) { return angle > wrap_steps ? angle - wrap_steps : angle; }

// The disc inscribed in the 100 x 100 square around (160 + dx, 100 + dy).
void fill_disc(int dx, int dy) {
    Rect square;
    set_rectangle(&square, 110 + dx, 50 + dy, 210 + dx, 150 + dy);
    fill_oval(square);
}

}  // namespace

void orbiting_discs_frame() {
    if (!figure_frame_begins()) return;

    if (phase_first_frame == 1) phase_first_frame = 0;

    disc_angle = wrapped_angle(disc_angle, static_cast<int32_t>(spin_speed * 0.5f));
    int32_t angles[3];
    angles[0] = disc_angle;
    angles[1] = wrapped_past(angles[0] + third_of_a_turn);
    angles[2] = wrapped_past(angles[1] + third_of_a_turn);

    // The reset comes before the radius is used: 95, 90, ... -100, 100, 95, ...
    disc_orbit_radius += -5.0f;
    if (static_cast<int>(disc_orbit_radius) == -105) disc_orbit_radius = 100.0f;

    int dx[3], dy[3];
    for (int k = 0; k < 3; ++k) {
        MODE13_CHECK(angles[k] >= 0 && angles[k] < 432, "disc %d at table step %d", k, int(angles[k]));
        dx[k] = static_cast<int>(disc_orbit_radius * sine_table[angles[k]]);
        dy[k] = static_cast<int>(disc_orbit_radius * cosine_table[angles[k]]);
    }
    run_palette_effect();

    begin_figures_over_picture();
    for (int k = 0; k < 3; ++k) fill_disc(dx[k], dy[k]);
    for (int k = 0; k < 3; ++k) fill_disc(-dx[k], -dy[k]);

    show_figures();
}
