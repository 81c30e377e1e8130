// Mouse steering: the rates per frame that the pointer position gives, through the shapes'
// joint transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/assets.h"
#include "kit_shapes.h"
#include "scenes/shape_motion.h"
#include "show/frame_input.h"
#include "show/show_state.h"

namespace {

// Checks the turn that steer_shape and steer_rings add to a shape's joint for a given pointer
// position. point_at sets the global speeds, the steering call turns them into a rotation, and
// expect_turned compares the joint with turns worked out here by plain trigonometry. Speeds, sign,
// slot and cascade flag are globals, so they must be set before the steering call and are partly
// put back afterwards.
constexpr double degree = M_PI / 180.0;

// A positive angle carries +y towards +z.
Vec3 turn_x(Vec3 p, double degrees) {
    double c = std::cos(degrees * degree), s = std::sin(degrees * degree);
    return Vec3{p.x, float(p.y * c - p.z * s), float(p.y * s + p.z * c)};
}

// A positive angle carries +z towards +x.
Vec3 turn_y(Vec3 p, double degrees) {
    double c = std::cos(degrees * degree), s = std::sin(degrees * degree);
    return Vec3{float(p.x * c + p.z * s), p.y, float(-p.x * s + p.z * c)};
}

// The pointer as the shape phases' mouse handler turns it into speeds.
void point_at(int x, int y) {
    // Measured from the centre at (160, 100), with x negated: a pointer at x = 240 gives -20, one
    // at y = 140 gives 20.
    steer_speed_x = -(float(x - 160) * 0.25f);
    steer_speed_y = float(y - 100) * 0.5f;
}

// The joint transform turns every direction as frames turns of first x, then y degrees
// would: each frame adds its turn to what the transform holds.
void expect_turned(Shape shape, double x_degrees, double y_degrees, int frames) {
    const Vec3 probes[3] = {{1, 0, 0}, {0, 1, 0}, {0.3f, -0.5f, 0.8f}};
    for (const Vec3& p : probes) {
        Vec3 want = p;
        // The order matters, as turns about different axes do not commute.
        for (int f = 0; f < frames; ++f) want = turn_y(turn_x(want, x_degrees), y_degrees);
        Vec3 got = machine::kit3d::transform_point(data_of(shape).joint, p);
        EXPECT_NEAR(got.x, want.x, 1e-4) << frames;
        EXPECT_NEAR(got.y, want.y, 1e-4) << frames;
        EXPECT_NEAR(got.z, want.z, 1e-4) << frames;
    }
}

struct Steer {
    const char* what;
    int x, y, sign;
    // A quarter of the speed, with x negated again: x = 240 gives speed -20 and 5 degrees about y,
    // multiplied by the sign.
    double x_degrees, y_degrees;  // per frame, from the rates of the shape phases
};

class SteerShape : public ::testing::TestWithParam<Steer> {
protected:
    void SetUp() override {
        machine::kit3d::reset_kit();
        steer_matrix = create_matrix();
        shape_slot = 2;
        shape_table[2] = make_shape({{0, 0, 0}});
    }
    void TearDown() override {
        shape_slot = 1;
        steer_sign = 0;
    }
};

}  // namespace

TEST_P(SteerShape, TurnsByTheRatesOfThePointer) {
    const Steer& c = GetParam();
    point_at(c.x, c.y);
    steer_sign = c.sign;
    steer_shape();
    expect_turned(shape_table[2], c.x_degrees, c.y_degrees, 1);
    // A second call must add to the first turn, not replace it.
    steer_shape();
    expect_turned(shape_table[2], c.x_degrees, c.y_degrees, 2);
}

// The sign_zero case has the pointer off centre both ways, so it shows that the sign scales both
// turns.
INSTANTIATE_TEST_SUITE_P(Pointer, SteerShape,
                         ::testing::Values(Steer{"centre", 160, 100, 1, 0, 0}, Steer{"right", 240, 100, 1, 0, 5},
                                           Steer{"right_reversed", 240, 100, -1, 0, -5},
                                           Steer{"sign_zero", 240, 150, 0, 0, 0}, Steer{"below", 160, 140, 1, 5, 0},
                                           Steer{"up_left", 120, 60, 1, -5, -2.5}),
                         [](const auto& info) { return std::string(info.param.what); });

namespace {

class SteerRings : public ::testing::Test {
protected:
    void SetUp() override {
        machine::kit3d::reset_kit();
        placement_matrix = create_matrix();
        shape_table[0] = make_shape({{0, 0, 0}});
    }
    void TearDown() override { rings_cascade = 0; }

    // A chain of nested rings below the outer one.
    std::vector<Shape> nest(int depth) {
        // Each ring is the child of the one before; the outer ring is not in the returned list.
        std::vector<Shape> chain;
        Shape parent = shape_table[0];
        for (int i = 0; i < depth; ++i) {
            Shape child = make_shape({{0, 0, 0}});
            add_child(parent, child);
            chain.push_back(child);
            parent = child;
        }
        return chain;
    }
};

}  // namespace

TEST_F(SteerRings, TurnAtTheRingsRatesWithNoSign) {
    std::vector<Shape> rings = nest(4);
    // A sign of -1 would reverse the turn if steer_rings used it; the expected 5 degrees stay
    // positive.
    steer_sign = -1;
    // About x the rings turn at an eighth of the speed, half the shapes' rate: y = 180 gives 40
    // and so 5 degrees.
    point_at(240, 180);
    steer_rings();
    steer_sign = 0;
    expect_turned(shape_table[0], 5, 5, 1);
    // Without the cascade the inner rings' own joints stay unturned.
    for (Shape ring : rings) expect_turned(ring, 0, 0, 1);
}

TEST_F(SteerRings, TheCascadePassesTheXTurnDownFourLevels) {
    std::vector<Shape> rings = nest(5);
    rings_cascade = 1;
    point_at(160, 164);
    steer_rings();
    expect_turned(shape_table[0], 4, 0, 1);
    for (int level = 0; level < 4; ++level) expect_turned(rings[level], 4, 0, 1);
    // The fifth nested ring lies one level past the cascade's reach.
    expect_turned(rings[4], 0, 0, 1);
}

TEST_F(SteerRings, TheCascadeStopsAtTheFirstMissingChild) {
    std::vector<Shape> rings = nest(2);
    rings_cascade = 1;
    point_at(200, 164);
    steer_rings();
    expect_turned(shape_table[0], 4, 2.5, 1);
    // The outer ring's 2.5 degrees about y are not passed down, only its x turn.
    for (Shape ring : rings) expect_turned(ring, 4, 0, 1);
}
