// Rotating stars: four nested ten-point stars filled in invert mode over the first
// background picture, so that they show as alternating inverted and plain rings of it. The
// outer and third stars turn one way, the second and fourth the other; they grow from the
// centre, then pulse towards random sizes.
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/check.h"
#include "platform/kit2d.h"
#include "platform/rtl.h"
#include "scenes/scene_frame.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

float star_radius_even = 0.0f;
float star_radius_odd = 0.0f;
int32_t star_turn = 0;
int32_t pulse_count = 1;
float pulse_step_even = 10.0f;
float pulse_step_odd = -3.5f;

namespace {

constexpr int star_points = 10;
constexpr int turn_steps = 72;     // star_turn runs 0..71
constexpr int point_spacing = 36;  // table steps between neighbouring points
constexpr int pulse_frames = 15;

float radius_of_point(int i) { return i % 2 == 0 ? star_radius_even : star_radius_odd; }

// The even radius goes negative while the stars grow, which puts the even points on the
// far side of the centre and makes the polygon cross itself.
void grow() {
    if (approach_active && star_radius_odd < 100.0f) {
        star_radius_odd += 1.0f;
        star_radius_even -= 0.8f;
    }
}

void turn() { star_turn = wrapped_turn(star_turn, static_cast<int32_t>(spin_speed / 3.0f), turn_steps); }

// Each radius heads for a random target in [0, 100) and reaches it in 15 frames. The count
// and the steps are never reset, so the first target comes on the 15th pulsing frame.
void pulse() {
    if (!deform_active) return;
    if (++pulse_count > pulse_frames) {
        pulse_count = 1;
        pulse_step_odd = (static_cast<float>(next_random()) / 327.68f - star_radius_odd) / 15.0f;
        pulse_step_even = (static_cast<float>(next_random()) / 327.68f - star_radius_even) / 15.0f;
    }
    star_radius_odd += pulse_step_odd;
    star_radius_even += pulse_step_even;
}

int16_t truncated(double value) { return static_cast<int16_t>(static_cast<int>(value)); }

// The outer star, into point_list_a, in single precision as all motion is.
void place_outer_star() {
    for (int i = 0; i < star_points; ++i) {
        float radius = radius_of_point(i);
        int j = point_spacing * i + star_turn;
        MODE13_CHECK(j >= 0 && j < 432, "outer star point %d at table step %d", i, j);
        point_list_a[i].x = truncated(radius * sine_table[j] + 160.0f);
        point_list_a[i].y = truncated(radius * cosine_table[j] + 100.0f);
    }
}

// An inner star, scaled by `scale`, into point_list_b, in double precision; `against` turns
// it the other way, starting two points on.
void place_inner_star(double scale, bool against) {
    for (int i = 0; i < star_points; ++i) {
        double radius = radius_of_point(i) * scale;
        int j = against ? point_spacing * (i + 2) - star_turn : point_spacing * i + star_turn;
        MODE13_CHECK(j >= 0 && j < 432, "inner star point %d at table step %d", i, j);
        point_list_b[i].x = truncated(radius * sine_table[j] + 160.0);
        point_list_b[i].y = truncated(radius * cosine_table[j] + 100.0);
    }
}

}  // namespace

void rotating_stars_frame() {
    if (!figure_frame_begins()) return;

    if (phase_first_frame == 1) {
        phase_first_frame = 0;
        star_radius_even = 0.0f;
        star_radius_odd = 0.0f;
        spin_speed = 6.0f;
    }
    grow();
    turn();
    pulse();

    place_outer_star();
    run_palette_effect();

    begin_figures_over_picture();
    fill_polygons(1, &star_polygon_record, point_list_a);
    place_inner_star(0.75, true);
    fill_polygons(1, &star_polygon_record, point_list_b);
    place_inner_star(0.5, false);
    fill_polygons(1, &star_polygon_record, point_list_b);
    place_inner_star(0.25, true);
    fill_polygons(1, &star_polygon_record, point_list_b);

    show_figures();
}
