// The twin shapes: both turned alike at the first frame, drifting together towards the
// camera, then the palette cycling through seven choices and both thrown to one random depth
// a frame; steered in opposite senses; clipped at the near plane.
#include <cmath>
#include <set>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/rtl.h"
#include "scene_fixture.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "show/show_state.h"

namespace {

class TwinShapes : public Scene3dTest {
protected:
    void SetUp() override {
        Scene3dTest::SetUp();
        for (int slot : {1, 2}) {
            shape_table[slot] = shape_from_script(unseen_square_script());
            add_shape_to_scene(world_scene, shape_table[slot]);
        }
    }

    // The run-time generator as the rule states it, from the same seed.
    struct Generator {
        uint32_t state;
        int next() {
            state = state * 1103515245u + 12345u;
            return int((state >> 16) & 0x7FFF);
        }
        int below(int n) { return int(float(next()) * (1.0f / 32768.0f) * float(n)); }
    };

    static double depth_of(Shape shape) { return modelling_of(shape).m[2][3]; }
};

}  // namespace

TEST_F(TwinShapes, FirstFrameCopiesShapeTwosTurnOntoShapeOne) {
    Matrix turn = create_matrix();
    rotate_matrix(turn, 0, fixed_one, 0, 30 * fixed_one, combine_replace);
    transform_shape_joint(shape_table[2], turn, combine_replace);
    phase_first_frame = 1;
    next_frame_at_show_time(23000);
    twin_shapes_frame();
    EXPECT_EQ(phase_first_frame, 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(joint_of(shape_table[1]).m[i][j], joint_of(shape_table[2]).m[i][j]);
    EXPECT_NEAR(joint_of(shape_table[1]).m[0][2], std::sin(30 * M_PI / 180), 1e-4);
    EXPECT_EQ(shape_slot, 2);
    EXPECT_EQ(steer_sign, 1);
}

TEST_F(TwinShapes, SteeredInOppositeSenses) {
    point_at(200, 100);  // speed x -10: a = -2.5 x sign, a turn of 2.5 x sign degrees about y
    next_frame_at_show_time(23000);
    twin_shapes_frame();
    double s = std::sin(2.5 * M_PI / 180);
    EXPECT_NEAR(joint_of(shape_table[2]).m[0][2], s, 1e-4);
    EXPECT_NEAR(joint_of(shape_table[1]).m[0][2], -s, 1e-4);
    EXPECT_EQ(shape_slot, 2);
    EXPECT_EQ(steer_sign, 1);
}

TEST_F(TwinShapes, DriftUpToTheMarkThenPaletteCyclingThenRandomDepths) {
    const double drift = 327.0 / 65536.0;
    // Drift: a further 327/65536 along the world depth axis every frame, both alike.
    for (int frame = 1; frame <= 5; ++frame) {
        next_frame_at_show_time(23415 + frame - 1);  // the last at 23419
        std::vector<uint8_t> colours_before = display_colours();
        twin_shapes_frame();
        for (Shape s : {shape_table[1], shape_table[2]}) {
            EXPECT_NEAR(depth_of(s), frame * drift, 1e-12) << frame;
            EXPECT_EQ(modelling_of(s).m[0][3], 0.0);
        }
        EXPECT_EQ(palette_choice, 0);
        EXPECT_EQ(display_colours(), colours_before) << "no palette change while drifting";
    }

    // From 23420: the choice steps 1, 2, ... 6, 0, ... and colours 1..209 show the chosen
    // palette's entries 0..208; the shapes hold still up to 23590.
    palette_choice = 0;
    for (int frame = 1; frame <= 16; ++frame) {
        uint32_t t = 23420 + frame * 10;  // 23430 ... 23580
        next_frame_at_show_time(t);
        twin_shapes_frame();
        int want_choice = frame % 7;
        ASSERT_EQ(palette_choice, want_choice) << frame;
        const PaletteEntry* palette = want_choice == 6 ? render_palette : show_palettes[want_choice];
        std::vector<uint8_t> colours = display_colours();
        for (int colour = 1; colour <= 209; ++colour)
            for (int component = 0; component < 3; ++component)
                ASSERT_EQ(colours[colour * 3 + component], shown(palette[colour - 1])[component]) << colour;
        for (Shape s : {shape_table[1], shape_table[2]}) EXPECT_NEAR(depth_of(s), 5 * drift, 1e-12);
    }

    // After 23590: both at -(r / 8 + 2) for r below 80, drawn anew each frame, replacing.
    seed_random(4321);
    Generator generator{4321};
    std::set<double> depths;
    for (int frame = 1; frame <= 200; ++frame) {
        next_frame_at_show_time(23591 + frame);
        twin_shapes_frame();
        int r = generator.below(80);
        double want = -(r / 8 + 2.0);
        for (Shape s : {shape_table[1], shape_table[2]}) {
            ASSERT_EQ(depth_of(s), want) << frame;
            ASSERT_EQ(modelling_of(s).m[0][3], 0.0);
        }
        depths.insert(want);
    }
    EXPECT_EQ(depths.size(), 10u);
    EXPECT_EQ(*depths.begin(), -11.0);
    EXPECT_EQ(*depths.rbegin(), -2.0);
}

TEST_F(TwinShapes, AtTheMarkTheFirstPaletteChangeAndTheShapesHoldStill) {
    next_frame_at_show_time(23419);
    twin_shapes_frame();
    EXPECT_EQ(palette_choice, 0);
    double drifted = depth_of(shape_table[1]);
    EXPECT_GT(drifted, 0.0);
    palette_choice = 6;
    next_frame_at_show_time(23420);
    twin_shapes_frame();
    EXPECT_EQ(palette_choice, 0);  // seven values: 6 wraps to 0
    EXPECT_EQ(depth_of(shape_table[1]), drifted);
    EXPECT_EQ(depth_of(shape_table[2]), drifted);
}

TEST_F(TwinShapes, ShapesCrossingTheNearPlaneAreClippedInsideThePicture) {
    // A wall beside the line of sight, from 2 units in front of the camera (at z = 8, near
    // plane at 7.9) to 2 units behind it: as both shapes drift towards the camera, one part
    // lies in front of the near plane and the rest behind it and behind the camera.
    const std::string wall =
        "clumpbegin\nvertex 0.05 -0.1 -2\nvertex 0.05 -0.1 2\nvertex 0.05 0.1 2\nvertex 0.05 0.1 -2\n"
        "quad 1 2 3 4\nquad 4 3 2 1\nclumpend\n";
    for (int slot : {1, 2}) {
        remove_shape_from_scene(shape_table[slot]);
        shape_table[slot] = shape_from_script(wall);
        add_shape_to_scene(world_scene, shape_table[slot]);
        Matrix place = create_matrix();
        translate_matrix(place, 0, 0, FixedReal(7.5 * 65536), combine_replace);
        transform_shape(shape_table[slot], place, combine_replace);
    }
    uint8_t background = machine::kit3d::kit().cameras.get(int32_t(show_camera))->background;
    fill_camera(sentinel);
    for (int frame = 1; frame <= 200; ++frame) {
        next_frame_at_show_time(20000);
        twin_shapes_frame();
        int drawn = 0;
        for (int r = 0; r < picture_rows; ++r) {
            for (int col = 0; col < picture_width; ++col) drawn += camera()[r * picture_pitch + col] != background;
            for (int col = picture_width; col < picture_pitch; ++col)
                ASSERT_EQ(camera()[r * picture_pitch + col], sentinel) << "frame " << frame << " row " << r;
        }
        // The part in front of the near plane is drawn.
        ASSERT_GT(drawn, 500) << frame;
        EXPECT_NEAR(depth_of(shape_table[1]), 7.5 + frame * 327.0 / 65536.0, 1e-9);
    }
}

namespace {

struct ReflectionCase {
    const char* what;
    void (*frame)();
    int slot;
    bool after_steering;  // the coordinates follow this frame's turn, or the one before
};

void PrintTo(const ReflectionCase& c, std::ostream* os) { *os << c.what; }

class Reflection : public Scene3dTest, public ::testing::WithParamInterface<ReflectionCase> {};

}  // namespace

// Texture coordinates from each vertex normal turned into the world: u = (1 - N.x) / 2,
// v = (1 - N.y) / 2, recomputed every frame.
TEST_P(Reflection, CoordinatesFollowTheTurnedNormals) {
    const ReflectionCase& c = GetParam();
    // One-sided, facing +z, so that every vertex normal is (0, 0, 1).
    const std::string facing =
        "clumpbegin\nvertex -0.1 -0.1 0\nvertex 0.1 -0.1 0\nvertex 0.1 0.1 0\n"
        "vertex -0.1 0.1 0\nquad 1 2 3 4\nclumpend\n";
    for (int slot : {1, 2, 4}) {
        shape_table[slot] = shape_from_script(facing);
        add_shape_to_scene(world_scene, shape_table[slot]);
    }
    shape_slot = c.slot;
    steer_sign = 1;
    FixedReal normal[3];
    get_vertex_normal(shape_table[c.slot], 1, normal);
    ASSERT_EQ(normal[2], fixed_one);
    point_at(200, 70);  // turns about x and y every frame
    for (int frame = 1; frame <= 5; ++frame) {
        machine::kit3d::Mat before = joint_of(shape_table[c.slot]);
        next_frame_at_show_time(20000);
        c.frame();
        const machine::kit3d::Mat& turn = c.after_steering ? joint_of(shape_table[c.slot]) : before;
        machine::kit3d::Vec3 n = machine::kit3d::rotate_direction(turn, {0, 0, 1});
        const auto& uvs = machine::kit3d::kit().shapes.get(int32_t(shape_table[c.slot]))->uvs;
        for (int v = 0; v < 4; ++v) {
            EXPECT_NEAR(uvs[v][0], (1 - n.x) / 2, 1e-4) << frame;
            EXPECT_NEAR(uvs[v][1], (1 - n.y) / 2, 1e-4) << frame;
        }
        if (frame > 1) {
            EXPECT_GT(std::abs(n.x), 0.01f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Reflection,
                         ::testing::Values(ReflectionCase{"reflective_shape", reflective_shape_frame, 4, false},
                                           ReflectionCase{"twin_shapes", twin_shapes_frame, 2, true}),
                         [](const auto& info) { return std::string(info.param.what); });
