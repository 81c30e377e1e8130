// Rotating stars: the four nested stars inverting the picture as even-odd polygons (plain
// and inverted rings, self-crossing stars, points far outside the port), the turn with its
// truncation and wraps, the growth that sends the even radius negative, and the pulse whose
// count and steps are never reset.
#include <algorithm>
#include <cmath>
#include <utility>

#include "display/surfaces.h"
#include "expected_figures.h"
#include "platform/rtl.h"
#include "scene_2d_fixture.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

namespace {

// The ten points of one star as the frame places them: point i at radius R (the even or the
// odd radius) times s, table step j(i), around (160, 100), truncated towards zero.
std::vector<Vertex> star_points(float even, float odd, double scale, bool against, int turn, bool outer) {
    std::vector<Vertex> points;
    for (int i = 0; i < 10; ++i) {
        float radius = i % 2 == 0 ? even : odd;
        int j = against ? 36 * (i + 2) - turn : 36 * i + turn;
        double x, y;
        if (outer) {  // single-precision products, then + 160.0
            x = double(radius * table_sine(j)) + 160.0;
            y = double(radius * table_cosine(j)) + 100.0;
        } else {
            x = radius * scale * table_sine(j) + 160.0;
            y = radius * scale * table_cosine(j) + 100.0;
        }
        points.push_back(Vertex{std::trunc(x), std::trunc(y)});
    }
    return points;
}

// The background with the four stars of this frame inverted over it: outer (1.0, with the
// turn), 0.75 against it, 0.5 with it, 0.25 against it.
ExpectedPicture stars_over_background(float even, float odd, int turn) {
    ExpectedPicture expected = background_picture();
    invert_where_odd(expected, {even_odd_polygon(star_points(even, odd, 1.0, false, turn, true)),
                                even_odd_polygon(star_points(even, odd, 0.75, true, turn, false)),
                                even_odd_polygon(star_points(even, odd, 0.5, false, turn, false)),
                                even_odd_polygon(star_points(even, odd, 0.25, true, turn, false))});
    return expected;
}

int count_where(const std::function<bool(int, int)>& rule) {
    int count = 0;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) count += rule(x, y);
    return count;
}

using RotatingStars = Scene2dTest;

TEST_F(RotatingStars, ZeroRadiiShowThePictureAlone) {
    phase_first_frame = 1;
    star_radius_even = 40.0f;
    star_radius_odd = 70.0f;
    rotating_stars_frame();
    EXPECT_EQ(phase_first_frame, 0);
    EXPECT_EQ(star_radius_even, 0.0f);
    EXPECT_EQ(star_radius_odd, 0.0f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(point_list_a[i].x, 160);
        EXPECT_EQ(point_list_a[i].y, 100);
    }
    EXPECT_TRUE(display_shows(background_picture()));
}

struct StarCase {
    const char* name;
    float even, odd;
    int turn;
    int pointer_x;  // 160: no turn in this frame
};

class StarPictures : public Scene2dTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarPictures, FourNestedStarsInvertAsEvenOddPolygons) {
    const StarCase& c = GetParam();
    star_radius_even = c.even;
    star_radius_odd = c.odd;
    star_turn = c.turn;
    place_pointer(c.pointer_x);
    rotating_stars_frame();
    ASSERT_EQ(star_turn, c.turn);
    // The outer star stays in point_list_a, the last inner one in point_list_b.
    std::vector<Vertex> outer = star_points(c.even, c.odd, 1.0, false, c.turn, true);
    std::vector<Vertex> innermost = star_points(c.even, c.odd, 0.25, true, c.turn, false);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(point_list_a[i].x, outer[size_t(i)].x) << i;
        EXPECT_EQ(point_list_a[i].y, outer[size_t(i)].y) << i;
        EXPECT_EQ(point_list_b[i].x, innermost[size_t(i)].x) << i;
        EXPECT_EQ(point_list_b[i].y, innermost[size_t(i)].y) << i;
    }

    ExpectedPicture expected = stars_over_background(c.even, c.odd, c.turn);
    EXPECT_LT(expected.dont_care_count(), 8000) << "the outlines leave most pixels decided";
    EXPECT_GT(count_where([&](int x, int y) { return expected.at(x, y) > 127; }), 100) << "the stars show";
    EXPECT_TRUE(display_shows(expected));
}

TEST_F(RotatingStars, RadiiOf115ReachAbout15PixelsPastTheTopAndTheBottom) {
    auto reach = [](float even, float odd) {
        std::vector<Vertex> points = star_points(even, odd, 1.0, false, 0, true);
        auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                               [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
        return std::pair<double, double>(low->y, high->y);
    };
    EXPECT_EQ(reach(115.0f, 115.0f), std::make_pair(-14.0, 215.0));
    EXPECT_EQ(reach(-115.0f, 60.0f).first, -15.0);
}

TEST_F(RotatingStars, NestedDecagonsShowAlternatingRings) {
    // Equal radii make the stars decagons of 80, 60, 40 and 20 around the centre; going down
    // from the centre a pixel lies inside four, three, two, one and none of them.
    star_radius_even = 80.0f;
    star_radius_odd = 80.0f;
    rotating_stars_frame();
    const int rings[] = {110, 130, 150, 170, 190};
    for (int ring = 0; ring < 5; ++ring) {
        int y = rings[ring];
        for (int x : {158, 160, 162}) {
            int plain = background_value(x, y);
            EXPECT_EQ(shown(x, y), ring % 2 == 0 ? plain : inverted(plain)) << "(" << x << ", " << y << ")";
        }
    }
}

// Turns 0 and 71 reach table steps 1 and 396; the even radius negative makes the stars cross
// themselves; radii of 115 put points at about y = -15 and y = 215, and larger ones past the
// sides, which the kit clips while filling what lies inside.
INSTANTIATE_TEST_SUITE_P(
    Shapes, StarPictures,
    ::testing::Values(StarCase{"decagons", 80.0f, 80.0f, 0, 160}, StarCase{"pointed", 30.0f, 95.0f, 17, 160},
                      StarCase{"grown", -80.0f, 100.0f, 71, 160}, StarCase{"half_grown", -40.0f, 50.0f, 36, 160},
                      StarCase{"reaching_down", 115.0f, 115.0f, 5, 160},
                      StarCase{"reaching_up", -115.0f, 60.0f, 0, 160}, StarCase{"far_outside", 300.0f, 180.0f, 44, 170},
                      StarCase{"pulse_target", 99.9f, 30.0f, 62, 150}),
    [](const auto& info) { return std::string(info.param.name); });

struct TurnCase {
    int pointer_x;
    int first_frame;  // phase_first_frame: the frame sets the spin speed to 6.0 itself
    int before, after;
};

TEST_F(RotatingStars, TurnTruncatesTheSpinAndWraps) {
    const TurnCase cases[] = {
        {183, 0, 10, 10},                  // spin -2.875: no step
        {137, 0, 10, 10},                  // spin 2.875
        {184, 0, 10, 9},                   // spin -3.0: one step back
        {136, 0, 10, 11},                  // spin 3.0
        {160, 0, 0, 0},   {16, 0, 70, 4},  // spin 18: six steps, 76 wraps to 4
        {0, 0, 71, 5},                     // spin 20: six steps
        {319, 0, 3, 69},                   // spin -19.875: six steps back
        {184, 0, 0, 71},                   // 0 - 1 wraps to 71
        {136, 0, 71, 0},                   // 71 + 1 wraps to 0
        {183, 1, 10, 12},                  // the first frame's spin 6.0 replaces the handler's
    };
    for (const TurnCase& c : cases) {
        place_pointer(c.pointer_x);
        phase_first_frame = c.first_frame;
        star_turn = c.before;
        rotating_stars_frame();
        EXPECT_EQ(star_turn, c.after) << "pointer x " << c.pointer_x << ", from " << c.before;
    }
}

TEST_F(RotatingStars, GrowthSendsTheEvenRadiusNegativeAndStopsAtOneHundred) {
    phase_first_frame = 1;
    approach_active = 1;
    float odd = 0.0f, even = 0.0f;
    for (int frame = 1; frame <= 100; ++frame) {
        rotating_stars_frame();
        odd = float(odd + 1.0);
        even = float(even - 0.8);
        ASSERT_EQ(star_radius_odd, odd) << "frame " << frame;
        ASSERT_NEAR(star_radius_even, even, 0.001f) << "frame " << frame;
        ASSERT_LT(star_radius_even, 0.0f);
    }
    EXPECT_EQ(star_radius_odd, 100.0f);
    EXPECT_NEAR(star_radius_even, -80.0f, 0.001f);
    ASSERT_EQ(star_turn, 2) << "the first frame's spin of 6.0, then none";
    EXPECT_TRUE(display_shows(stars_over_background(star_radius_even, odd, 2)));

    float grown_even = star_radius_even;
    rotating_stars_frame();
    EXPECT_EQ(star_radius_odd, 100.0f) << "no growth at 100";
    EXPECT_EQ(star_radius_even, grown_even);
}

TEST_F(RotatingStars, PulseCountAndStepsCarryOverAndAreNeverReset) {
    // From load: the first 14 pulsing frames move by the load-time steps 10.0 and -3.5; the
    // 15th draws the targets, the odd radius's first.
    deform_active = 1;
    phase_first_frame = 1;
    seed_random(777);
    PredictedRandom predicted(777);
    float even = 0.0f, odd = 0.0f;
    for (int frame = 1; frame <= 14; ++frame) {
        rotating_stars_frame();
        even += 10.0f;
        odd += -3.5f;
        ASSERT_EQ(pulse_count, frame + 1);
        ASSERT_EQ(star_radius_even, even) << frame;
        ASSERT_EQ(star_radius_odd, odd) << frame;
    }
    rotating_stars_frame();
    EXPECT_EQ(pulse_count, 1);
    float step_odd = float((predicted.next() / 327.68 - odd) / 15.0);
    float step_even = float((predicted.next() / 327.68 - even) / 15.0);
    EXPECT_EQ(pulse_step_odd, step_odd);
    EXPECT_EQ(pulse_step_even, step_even);
    EXPECT_EQ(star_radius_odd, odd + step_odd);
    EXPECT_EQ(star_radius_even, even + step_even);

    // Three frames on, a new first frame resets the radii only: the count and the steps go on.
    for (int frame = 0; frame < 3; ++frame) rotating_stars_frame();
    ASSERT_EQ(pulse_count, 4);
    phase_first_frame = 1;
    rotating_stars_frame();
    EXPECT_EQ(pulse_count, 5);
    EXPECT_EQ(pulse_step_odd, step_odd);
    EXPECT_EQ(pulse_step_even, step_even);
    EXPECT_EQ(star_radius_odd, step_odd);
    EXPECT_EQ(star_radius_even, step_even);
    EXPECT_EQ(next_random(), predicted.next()) << "no other draw was made";
}

}  // namespace
