// The closed spline: through its control points, t = 0 and t = 1 at the first one, smooth
// across the join; the fault and bad arguments give none.
#include <cmath>

#include "kit3d_fixture.h"
#include "settings/settings.h"

namespace {
const FixedReal flight[4][3] = {{0, 0, 0},
                                {-fixed_one, 2 * fixed_one, -4 * fixed_one},
                                {-2 * fixed_one, -fixed_one, fixed_one},
                                {2 * fixed_one, 2 * fixed_one, 3 * fixed_one}};
}

using SplineTest = Kit3dTest;

TEST_F(SplineTest, ClosedPathThroughItsPoints) {
    Spline s = create_spline(spline_closed, 4, flight);
    ASSERT_NE(s, Spline::none);
    FixedReal p[3], t[3];
    for (int k = 0; k <= 4; ++k) {
        evaluate_spline(s, 0, fixed_one * k / 4, p, t);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(real(p[c]), real(flight[k % 4][c]), 2e-5) << k << "," << c;
    }
    // Just before and just after the join, the path is close to the first point from both sides
    // and its tangent agrees.
    FixedReal before[3], after[3], tb[3], ta[3];
    evaluate_spline(s, 0, fixed_one - 16, before, tb);
    evaluate_spline(s, 0, 16, after, ta);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(real(before[c]), 0, 0.01);
        EXPECT_NEAR(real(after[c]), 0, 0.01);
        EXPECT_NEAR(real(tb[c]), real(ta[c]), 0.05);
    }
    // The tangent at a control point is half the chord between its neighbours.
    evaluate_spline(s, 0, fixed_one / 4, p, t);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(real(t[c]), (real(flight[2][c]) - real(flight[0][c])) / 2, 1e-4);
}

TEST_F(SplineTest, FaultAndBadArgumentsGiveNone) {
    EXPECT_EQ(create_spline(spline_closed, 0, flight), Spline::none);
    EXPECT_EQ(create_spline(spline_closed, 4, nullptr), Spline::none);
    EXPECT_EQ(create_spline(1, 4, flight), Spline::none);
    std::string error;
    ASSERT_TRUE(machine::load_settings_from("MODE13_FAULT=spline", &error)) << error;
    EXPECT_EQ(create_spline(spline_closed, 4, flight), Spline::none);
    FixedReal p[3] = {5, 5, 5}, t[3];
    evaluate_spline(Spline::none, 0, 0, p, t);
    EXPECT_EQ(p[0], 5);
}
