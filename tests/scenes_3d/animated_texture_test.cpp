// The animated texture scene: the swing of texture 3's frame, the fly-in that sets no
// steering speeds, the texture backdrop that advances every third call, and the flight along
// the spline.
#include <cstring>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "scene_fixture.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

namespace {

// Calls animated_texture_frame over and over and compares the globals it steps with a small model
// kept beside it in each test. The fixture selects shape slot 3 and palette effect 5 on top of the
// base set-up, and each test then adds only the shape and textures it needs, since an empty table
// entry is a case of its own. Switches choose the path through the scene: the window variant by
// default, approach_active for the fly-in, animation_backdrop for the backdrop and spline_flight
// for the flight. They must be set before the first call.
class AnimatedTexture : public Scene3dTest {
protected:
    void SetUp() override {
        Scene3dTest::SetUp();
        shape_slot = 3;
        palette_effect = 5;
    }
    // The shape goes into slot 3, where the tests look up its matrix, and into the world scene
    // too.
    void add_shape_three(const std::string& script) {
        shape_table[3] = shape_from_script(script);
        add_shape_to_scene(world_scene, shape_table[3]);
    }
};

struct SwingCase {
    const char* what;
    int frames;  // of texture 3; -1 for none
};

// GoogleTest finds this by the type's namespace, so it must stay beside the struct; failures then
// show the case name instead of raw bytes.
void PrintTo(const SwingCase& c, std::ostream* os) { *os << c.what; }

class TextureSwing : public AnimatedTexture, public ::testing::WithParamInterface<SwingCase> {};

}  // namespace

TEST_P(TextureSwing, FramesRunDownAndUpOneAFrameAndAMissingFrameIsRefused) {
    const SwingCase& c = GetParam();
    add_shape_three(unseen_square_script());
    // With -1 the table entry is left alone, so a missing texture and a texture that has no frames
    // are separate cases.
    if (c.frames >= 0) texture_table[3] = c.frames == 0 ? texture_without_frames() : texture_of_frames(c.frames);
    // As start-up leaves it: frame 9 asked for, refused by a texture of fewer than ten.
    set_texture_frame(texture_table[3], 9);
    int count = c.frames < 0 ? 0 : c.frames;
    int shown = count > 9 ? 9 : 0;
    ASSERT_EQ(get_texture_frame(texture_table[3]), shown);

    // The model swings over 9..0..9 whatever the texture holds. Frame 1 wants 8, frame 9 wants 0,
    // frame 18 is back at 9, so 40 frames cover two full swings and the start of a third.
    int want = 9;
    bool falling = true;
    phase_first_frame = 1;
    for (int frame = 1; frame <= 40; ++frame) {
        float offset_before = window_offset;
        fill_camera(sentinel);
        animated_texture_frame();
        // 8, 7, ... 0, 1, ... 9, 8, ...
        if (falling) {
            if (--want == 0) falling = false;
        } else if (++want == 9) {
            falling = true;
        }
        // A refused frame leaves the previous one showing. With four frames, 8 to 4 are refused
        // and 0 stays; frame 6 shows 3, then 2, 1, 0, 1, 2, 3, and 3 holds until the swing comes
        // down to 2 again. With a count of 0 nothing is accepted.
        if (want < count) shown = want;
        EXPECT_EQ(texture_frame, want) << frame;
        EXPECT_EQ(texture_frame_falling, falling ? 1 : 0) << frame;
        EXPECT_EQ(get_texture_frame(texture_table[3]), shown) << frame;
        // One palette step a frame in the window variant, and the window copied.
        EXPECT_EQ(window_offset, offset_before == 0.0f ? 255.0f : offset_before - 1.0f) << frame;
        // Opposite corners of the 200 x 170 window at (60, 15): the last column is 60 + 199 = 259
        // and the last row 15 + 169 = 184. The two checks after these sit one row above and one
        // column to the right, where the copy must not reach.
        EXPECT_EQ(camera()[15 * picture_pitch + 60], background_pixel(1, 15, 60));
        EXPECT_EQ(camera()[184 * picture_pitch + 259], background_pixel(1, 184, 259));
        EXPECT_EQ(camera()[14 * picture_pitch + 60], sentinel);
        EXPECT_EQ(camera()[15 * picture_pitch + 260], sentinel);
    }
}

INSTANTIATE_TEST_SUITE_P(Textures, TextureSwing,
                         ::testing::Values(SwingCase{"ten_frames", 10}, SwingCase{"twelve_frames", 12},
                                           SwingCase{"four_frames", 4}, SwingCase{"one_frame", 1},
                                           SwingCase{"no_frames", 0}, SwingCase{"missing", -1}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AnimatedTexture, FlyInRestartsAtAFirstFrameAndArrivesWithoutSettingSpeeds) {
    add_shape_three(unseen_square_script());
    texture_table[3] = texture_of_frames(10);
    texture_approach_depth = 3.0f;  // where an earlier phase left it
    approach_active = 1;
    phase_first_frame = 1;
    float depth = 160.0f;
    for (int frame = 1; frame <= 47; ++frame) {
        animated_texture_frame();
        // Each step takes off an eighth: 160, 140, 122.5 and so on, to about 0.39 after 45 steps.
        // Frame 46 clears approach_active without moving the shape, and frame 47 confirms that it
        // stays put.
        if (frame <= 45) depth = depth - depth * 0.125f;
        EXPECT_EQ(texture_approach_depth, depth) << frame;
        // The depth enters the matrix negated, after passing through units of 1/65536, so the
        // expected value takes the same conversion to compare exactly. Frame 1 gives -140.
        EXPECT_EQ(modelling_of(shape_table[3]).m[2][3], FixedReal(-depth * 65536.0) / 65536.0) << frame;
        EXPECT_EQ(approach_active, frame <= 45 ? 1 : 0) << frame;
    }
    EXPECT_EQ(steer_speed_x, 0.0f);
    EXPECT_EQ(steer_speed_y, 0.0f);
}

namespace {

struct BackdropCase {
    const char* what;
    int frames;  // of texture 4; -1 for none
};

void PrintTo(const BackdropCase& c, std::ostream* os) { *os << c.what; }

class Backdrop : public AnimatedTexture, public ::testing::WithParamInterface<BackdropCase> {};

}  // namespace

TEST_P(Backdrop, AdvancesEveryThirdCallAndKeepsTheLastPictureForAFrameWithoutOne) {
    const BackdropCase& c = GetParam();
    if (c.frames >= 0) texture_table[4] = c.frames == 0 ? texture_without_frames() : texture_of_frames(c.frames);
    set_texture_frame_step(texture_table[4], 1);
    animation_backdrop = 1;
    phase_first_frame = 1;
    fill_camera(sentinel);

    // The texture's own frame and the picture shown are modelled apart, because they part company
    // once the texture runs past the sixth picture.
    int texture_frame_now = 0, shown = 0;
    // The window each frame leaves for the next one to mark.
    int window[4] = {0, 0, 0, 0};
    for (int frame = 1; frame <= 30; ++frame) {
        SCOPED_TRACE(::testing::Message() << c.what << " frame " << frame);
        float offset_before = window_offset;
        animated_texture_frame();

        bool advance = frame % 3 == 0;
        if (advance && c.frames > 0) texture_frame_now = (texture_frame_now + 1) % c.frames;
        // Only pictures 0 to 5 exist. With eight frames the texture goes on to 6 and 7 while
        // picture 5 stays, and picture 0 returns when it wraps.
        if (advance && texture_frame_now < 6) shown = texture_frame_now;
        EXPECT_EQ(get_texture_frame(texture_table[4]), texture_frame_now);
        EXPECT_EQ(backdrop_frame, shown);
        EXPECT_EQ(backdrop_count, frame % 3);
        // The whole picture is the backdrop; an advance copies it as one block, hidden
        // columns and all.
        for (int r = 0; r < picture_rows; ++r)
            for (int col = 0; col < picture_pitch; ++col) {
                uint8_t got = camera()[r * picture_pitch + col];
                // The pitch is wider than the visible picture. The columns beyond it are checked
                // only on an advance, as other frames promise nothing about them.
                if (col < picture_width || advance) {
                    ASSERT_EQ(got, backdrop_pixel(shown, col)) << r << "," << col;
                }
            }
        // Marks: all on the first frame and on an advance, else the window the frame before left.
        TileMarks want = frame == 1 || advance ? all_tiles()
                                               : tiles_touched(window[0], window[1], window[2], window[3]);
        EXPECT_EQ(camera_marks(), want);
        if (advance) {
            // An advance leaves the smaller window behind, so frame 4 marks only the tiles under
            // (60, 15, 200, 170). Frame 4 itself leaves the full picture, which frame 5 marks.
            int w[4] = {60, 15, 200, 170};
            std::memcpy(window, w, sizeof w);
        } else {
            int w[4] = {0, 0, 320, 200};
            std::memcpy(window, w, sizeof w);
        }
        EXPECT_EQ(window_offset, offset_before) << "no palette step in the backdrop variant";
    }
}

INSTANTIATE_TEST_SUITE_P(Textures, Backdrop,
                         ::testing::Values(BackdropCase{"six_frames", 6}, BackdropCase{"eight_frames", 8},
                                           BackdropCase{"three_frames", 3}, BackdropCase{"no_frames", 0},
                                           BackdropCase{"missing", -1}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AnimatedTexture, SplineFlightUsesEachPositionBeforeAdvancingAndClosesEveryHundredFrames) {
    add_shape_three(square_script(0, 0, 0.1f));
    texture_table[4] = texture_of_frames(6);
    animation_backdrop = 1;
    spline_flight = 1;
    float position = 0.0f;
    FixedReal first[3] = {0, 0, 0}, second[3] = {0, 0, 0};
    for (int frame = 1; frame <= 205; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        animated_texture_frame();
        FixedReal point[3], tangent[3];
        // The same evaluation at the position held before the step, so the matrix can be compared
        // exactly, without a tolerance.
        evaluate_spline(flight_spline, 1, FixedReal(position * 65536.0), point, tangent);
        const machine::kit3d::Mat& m = modelling_of(shape_table[3]);
        for (int axis = 0; axis < 3; ++axis) ASSERT_EQ(m.m[axis][3], point[axis] / 65536.0) << axis;
        if (frame == 1) std::memcpy(first, point, sizeof first);
        if (frame == 2) std::memcpy(second, point, sizeof second);
        // Back near the start on frames 101 and 201, near the second point on 102 and 202.
        for (int axis = 0; axis < 3 && (frame == 101 || frame == 201); ++axis) {
            EXPECT_NEAR(point[axis], first[axis], 0.01 * fixed_one);
        }
        for (int axis = 0; axis < 3 && (frame == 102 || frame == 202); ++axis) {
            EXPECT_NEAR(point[axis], second[axis], 0.01 * fixed_one);
        }
        // Single-precision sums of 0.01.
        position = position + 0.01f;
        // The wrap needs a value strictly above 1. A hundred additions of 0.01f end just under it,
        // so frame 101 is still drawn at the end of the path, and only then does the position wrap
        // to about 0.01.
        if (position > 1.0f) position = position - 1.0f;
        ASSERT_EQ(flight_position, position);
        if (frame == 100) {
            EXPECT_LT(flight_position, 1.0f);
        }
        if (frame == 101) {
            EXPECT_NEAR(flight_position, 0.01f, 1e-5f);
        }
    }
    // The path's first control point is the origin.
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(first[2], 0);
}
