// The shape approach: the rings fly in by an eighth of the distance a frame, arrive, take the
// steering defaults where a speed is exactly 0, and the window marks follow the previous frame.
#include <cmath>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "scene_fixture.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

namespace {

constexpr double degree = M_PI / 180.0;

class Approach : public Scene3dTest {
protected:
    void SetUp() override {
        Scene3dTest::SetUp();
        shape_table[0] = shape_from_script(unseen_square_script());
        add_shape_to_scene(world_scene, shape_table[0]);
        palette_effect = 5;
    }
};

// The translation a depth becomes in the kit: the product with 65536 truncated.
double placed_at(float depth) { return FixedReal(-depth * 65536.0) / 65536.0; }

// Where the rings' joint transform takes a direction after turns about x by b, then about y
// by -a degrees, each turn added after what the transform held.
machine::kit3d::Vec3 turned(machine::kit3d::Vec3 p, double b, double minus_a) {
    double cx = std::cos(b * degree), sx = std::sin(b * degree);
    machine::kit3d::Vec3 q{p.x, float(p.y * cx - p.z * sx), float(p.y * sx + p.z * cx)};
    double cy = std::cos(minus_a * degree), sy = std::sin(minus_a * degree);
    return {float(q.x * cy + q.z * sy), q.y, float(-q.x * sy + q.z * cy)};
}

}  // namespace

TEST_F(Approach, DepthShrinksByAnEighthForFortyFiveFramesThenArrives) {
    phase_first_frame = 1;
    float depth = 160.0f;
    for (int frame = 1; frame <= 50; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        float offset_before = window_offset;
        shape_approach_frame();
        if (frame <= 45) depth = depth - depth * 0.125f;
        EXPECT_EQ(approach_depth, depth);
        EXPECT_EQ(modelling_of(shape_table[0]).m[2][3], placed_at(depth));
        EXPECT_EQ(approach_active, frame < 46 ? 1 : 0);
        EXPECT_EQ(phase_first_frame, 0);
        // Three palette steps a frame.
        float want = offset_before;
        for (int step = 0; step < 3; ++step) want = want == 0.0f ? 255.0f : want - 1.0f;
        EXPECT_EQ(window_offset, want);
        if (frame == 1) {
            EXPECT_EQ(approach_depth, 140.0f);
        }
        if (frame == 2) {
            EXPECT_EQ(approach_depth, 122.5f);
        }
        if (frame == 3) {
            EXPECT_EQ(approach_depth, 107.1875f);
        }
    }
    EXPECT_NEAR(approach_depth, 0.393f, 0.001f);
}

struct Arrival {
    const char* what;
    int x, y;
    float speed_x, speed_y;  // after the arrival frame
};

void PrintTo(const Arrival& c, std::ostream* os) { *os << c.what; }

class ArrivalDefaults : public Approach, public ::testing::WithParamInterface<Arrival> {};

TEST_P(ArrivalDefaults, ReplaceOnlyASpeedOfExactlyZeroForThatFrame) {
    const Arrival& c = GetParam();
    // A later visit: the depth is already at the arrival mark, so the first frame arrives.
    approach_depth = 0.4f;
    approach_active = 1;
    point_at(c.x, c.y);
    shape_approach_frame();
    EXPECT_EQ(approach_active, 0);
    EXPECT_EQ(steer_speed_x, c.speed_x);
    EXPECT_EQ(steer_speed_y, c.speed_y);
    // The rings steering of the same frame used them: b = y x 0.125, a = x x 0.25.
    const machine::kit3d::Vec3 probes[3] = {{1, 0, 0}, {0, 1, 0}, {0.3f, -0.5f, 0.8f}};
    for (const auto& p : probes) {
        auto want = turned(p, c.speed_y * 0.125, -(c.speed_x * 0.25));
        auto got = machine::kit3d::transform_point(joint_of(shape_table[0]), p);
        EXPECT_NEAR(got.x, want.x, 1e-4);
        EXPECT_NEAR(got.y, want.y, 1e-4);
        EXPECT_NEAR(got.z, want.z, 1e-4);
    }
    // The next frame reads both speeds afresh from the pointer.
    shape_approach_frame();
    EXPECT_EQ(steer_speed_x, -(float(c.x - 160) * 0.25f));
    EXPECT_EQ(steer_speed_y, float(c.y - 100) * 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Pointer, ArrivalDefaults,
                         ::testing::Values(Arrival{"centre", 160, 100, -20.0f, 20.0f},
                                           Arrival{"right_of_centre", 161, 100, -0.25f, 20.0f},
                                           Arrival{"below_centre", 160, 101, -20.0f, 0.5f},
                                           Arrival{"off_both_lines", 150, 90, 2.5f, -5.0f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Approach, MarksTheWindowThePreviousFrameLeftAndNothingOnTheFirstFrame) {
    // The first frame keeps the marks the previous scene left.
    unmark_all();
    mark_camera_area(show_camera, 0, 0, 1, 1);
    phase_first_frame = 1;
    shape_approach_frame();
    EXPECT_EQ(camera_marks(), tiles_touched(0, 0, 1, 1));
    EXPECT_EQ(bg_window_x, 50);
    EXPECT_EQ(bg_window_y, 15);
    EXPECT_EQ(bg_window_width, 215);
    EXPECT_EQ(bg_window_rows, 170);

    // Later frames unmark everything and mark the window as the frame before left it.
    bg_window_x = 300, bg_window_y = 180, bg_window_width = 20, bg_window_rows = 20;
    shape_approach_frame();
    EXPECT_EQ(camera_marks(), tiles_touched(300, 180, 20, 20));
    shape_approach_frame();
    EXPECT_EQ(camera_marks(), tiles_touched(50, 15, 215, 170));

    // The window is copied from the background picture, and only the marked tiles reach the
    // display.
    fill_camera(sentinel);
    std::vector<uint8_t> screen_before = display_pixels();
    shape_approach_frame();
    for (int r = 0; r < picture_rows; ++r)
        for (int col = 0; col < picture_width; ++col) {
            bool inside = r >= 15 && r < 185 && col >= 50 && col < 265;
            uint8_t want = inside ? background_pixel(1, r, col) : sentinel;
            ASSERT_EQ(camera()[r * picture_pitch + col], want) << r << "," << col;
        }
    TileMarks marks = camera_marks();
    std::vector<uint8_t> screen = display_pixels();
    for (int r = 0; r < picture_rows; ++r)
        for (int col = 0; col < picture_width; ++col) {
            uint8_t want = marks[r / 32][col / 32] ? camera()[r * picture_pitch + col]
                                                   : screen_before[r * picture_width + col];
            ASSERT_EQ(screen[r * picture_width + col], want) << r << "," << col;
        }
}
