// Orbiting discs: six ovals inscribed in 100 x 100 squares inverting the picture, three a
// third of a turn apart and their point reflections through (160, 100); coinciding at radius
// 0, clipped where their squares reach y = -50 and y = 250; and the turn and radius sweep.
#include <cmath>

#include "display/surfaces.h"
#include "expected_figures.h"
#include "scene_2d_fixture.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

namespace {

struct Offset {
    int dx, dy;
};

// The three discs' offsets: angles a0, a0 + 120 and a0 + 240 (each wrapped past 360), times
// the radius, truncated.
std::vector<Offset> disc_offsets(float radius, int angle) {
    int angles[3] = {angle, 0, 0};
    for (int k = 1; k < 3; ++k) {
        angles[k] = angles[k - 1] + 120;
        if (angles[k] > 360) angles[k] -= 360;
    }
    std::vector<Offset> offsets;
    for (int a : angles) offsets.push_back(Offset{int(radius * table_sine(a)), int(radius * table_cosine(a))});
    return offsets;
}

// The squares (110 + dx, 50 + dy, 210 + dx, 150 + dy), then the mirrored ones with the
// offsets negated.
ExpectedPicture discs_over_background(float radius, int angle) {
    std::vector<Figure> discs;
    for (int sign : {1, -1})
        for (const Offset& o : disc_offsets(radius, angle))
            discs.push_back(inscribed_oval(110 + sign * o.dx, 50 + sign * o.dy, 210 + sign * o.dx, 150 + sign * o.dy));
    ExpectedPicture expected = background_picture();
    invert_where_odd(expected, discs);
    return expected;
}

bool shown_inverted(int x, int y) { return shown(x, y) != background_value(x, y); }

using OrbitingDiscs = Scene2dTest;

TEST_F(OrbitingDiscs, SixDiscsCoincideAtRadiusZeroAndLeaveThePicture) {
    disc_orbit_radius = 5.0f;
    disc_angle = 77;
    orbiting_discs_frame();
    ASSERT_EQ(disc_orbit_radius, 0.0f);
    EXPECT_TRUE(display_shows(background_picture()));
}

struct DiscCase {
    const char* name;
    float radius_before;  // the frame takes 5 off, or resets -105 to 100
    int angle;
    float radius;
};

class DiscPictures : public Scene2dTest, public ::testing::WithParamInterface<DiscCase> {};

TEST_P(DiscPictures, SixOvalsInvertWithTheirPointReflections) {
    const DiscCase& c = GetParam();
    disc_orbit_radius = c.radius_before;
    disc_angle = c.angle;
    orbiting_discs_frame();
    ASSERT_EQ(disc_orbit_radius, c.radius);
    ASSERT_EQ(disc_angle, c.angle);

    ExpectedPicture expected = discs_over_background(c.radius, c.angle);
    EXPECT_LT(expected.dont_care_count(), 8000);
    EXPECT_TRUE(display_shows(expected));
    // Each mirrored disc is its partner reflected through (160, 100), which takes pixel
    // (x, y) to (319 - x, 199 - y): the inverted area is symmetric pixel for pixel.
    int asymmetric = 0;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) asymmetric += shown_inverted(x, y) != shown_inverted(319 - x, 199 - y);
    EXPECT_EQ(asymmetric, 0);
}

// At radius 100 and angle 0 the first square is (110, 150, 210, 250) and its mirror
// (110, -50, 210, 50): both are clipped by the port. The radius is reset before it is used.
INSTANTIATE_TEST_SUITE_P(
    Orbits, DiscPictures,
    ::testing::Values(DiscCase{"reset_to_100", -100.0f, 0, 100.0f}, DiscCase{"full_radius_turned", 105.0f, 45, 100.0f},
                      DiscCase{"overlapping", 50.0f, 37, 45.0f}, DiscCase{"through_the_centre", 10.0f, 300, 5.0f},
                      DiscCase{"other_side", -30.0f, 200, -35.0f}, DiscCase{"angle_360", 80.0f, 360, 75.0f},
                      DiscCase{"last_before_reset", -95.0f, 123, -100.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrbitingDiscs, SquaresReachMinus50And250AndAreClipped) {
    disc_orbit_radius = -100.0f;
    disc_angle = 0;
    std::vector<Offset> offsets = disc_offsets(100.0f, 0);
    ASSERT_EQ(offsets[0].dx, 0);
    ASSERT_EQ(offsets[0].dy, 100);
    orbiting_discs_frame();
    // The disc on (110, 150, 210, 250) is inverted down to the last row, its mirror on
    // (110, -50, 210, 50) from the first; both reach their widest at the port's edge.
    for (int x : {115, 160, 205}) {
        EXPECT_TRUE(shown_inverted(x, 199)) << x;
        EXPECT_TRUE(shown_inverted(x, 0)) << x;
    }
    EXPECT_FALSE(shown_inverted(105, 199));
    EXPECT_FALSE(shown_inverted(214, 0));
}

TEST_F(OrbitingDiscs, RadiusSweepsFrom95ToMinus100AndBackTo100) {
    for (int frame = 1; frame <= 42; ++frame) {
        orbiting_discs_frame();
        float expected = frame <= 40 ? 100.0f - 5.0f * frame : 100.0f - 5.0f * (frame - 41);
        ASSERT_EQ(disc_orbit_radius, expected) << "frame " << frame;
    }
}

struct DiscTurnCase {
    int pointer_x;
    int before, after;
};

TEST_F(OrbitingDiscs, AngleTurnsByHalfTheTruncatedSpinAndWraps) {
    const DiscTurnCase cases[] = {
        {145, 10, 10},   // spin 1.875: half of it truncates to 0
        {175, 10, 10},   // spin -1.875
        {144, 10, 11},   // spin 2.0
        {176, 10, 9},    // spin -2.0
        {0, 355, 5},     // spin 20: ten steps, 365 wraps
        {80, 355, 360},  // five steps: 360 itself stays
        {319, 3, 354},   // spin -19.875: -9.9375 truncates to -9
    };
    for (const DiscTurnCase& c : cases) {
        place_pointer(c.pointer_x);
        disc_angle = c.before;
        orbiting_discs_frame();
        EXPECT_EQ(disc_angle, c.after) << "pointer x " << c.pointer_x << ", from " << c.before;
    }
}

TEST_F(OrbitingDiscs, FirstFrameResetsNothing) {
    disc_angle = 200;
    disc_orbit_radius = 40.0f;
    phase_first_frame = 1;
    orbiting_discs_frame();
    EXPECT_EQ(phase_first_frame, 0);
    EXPECT_EQ(disc_angle, 200);
    EXPECT_EQ(disc_orbit_radius, 35.0f);
}

}  // namespace
