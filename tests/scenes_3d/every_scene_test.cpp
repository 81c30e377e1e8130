// What every 3D scene shares: Escape ends its frame before anything is drawn or stepped, and
// a shape or texture that could not be read leaves the scene drawing the rest.
#include <cstring>

#include "assets/assets.h"
#include "devices/display.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "dos/console.h"
#include "scene_fixture.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "show/frame_input.h"
#include "show/show_state.h"

namespace {

// Runs one table of scenes through two tests, each entry giving the frame function, the switches
// it needs and a rectangle it must copy from the background. The Escape test fills every slot,
// takes a snapshot, queues the key, runs one frame and compares a second snapshot. The other
// parameterised test leaves the tables unfilled and runs four frames, then checks the rectangle or
// the plain picture. A last test, outside the table, gives the twin scene one of its two shapes.
struct SceneCase {
    const char* what;
    void (*frame)();
    void (*set_up)();  // the switches the timeline sets for its phase
    // The window the scene copies from the background picture; width 0 for none.
    int x, y, width, rows;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.what; }

// Lets every table entry hold a callable set_up, so the tests call it without a null check.
void no_switches() {}
void wipe_mode_1() { wipe_mode = 1; }
void wipe_mode_2() { wipe_mode = 2; }
void approach_on() { approach_active = 1; }
void window_variant() {
    shape_slot = 3;
    approach_active = 1;
}
// Shares its frame function with window_variant; animation_backdrop is what tells the two apart,
// here and in the checks below.
void backdrop_variant() {
    shape_slot = 3;
    animation_backdrop = 1;
    spline_flight = 1;
}
void morphing() { deform_active = 1; }
void reflective() {
    shape_slot = 4;
    palette_hits = 1;
}

// The rectangles hold only what is certain after four frames. The wipe's mode 1 lists 20 pixels of
// row 0, the width its first frame fills (20 x 200 / 200), and the row reveals list row 1, the
// upper row of their first pair.
const SceneCase every_scene[] = {
    {"row_reveal", row_reveal_frame, no_switches, 0, 1, 320, 1},
    {"wipe_mode_1", wipe_reveal_frame, wipe_mode_1, 0, 0, 20, 1},
    {"wipe_mode_2", wipe_reveal_frame, wipe_mode_2, 0, 1, 320, 1},
    {"shape_approach", shape_approach_frame, approach_on, 50, 15, 215, 170},
    {"animated_texture_window", animated_texture_frame, window_variant, 60, 15, 200, 170},
    {"animated_texture_backdrop", animated_texture_frame, backdrop_variant, 0, 0, 0, 0},
    {"shape_over_background", shape_over_background_frame, morphing, 0, 0, 320, 200},
    {"reflective_shape", reflective_shape_frame, reflective, 0, 0, 320, 200},
    {"twin_shapes", twin_shapes_frame, no_switches, 0, 0, 0, 0},
};

class EveryScene : public Scene3dTest, public ::testing::WithParamInterface<SceneCase> {
protected:
    // Every shape and texture a scene can use, as the timeline has them in the world.
    void fill_the_world() {
        for (int slot = 0; slot < 5; ++slot) {
            shape_table[slot] = shape_from_script(square_script(0, 0, 0.2f));
            add_shape_to_scene(world_scene, shape_table[slot]);
        }
        // Slot 4 gets six frames and a step of 1, so an unwanted advance of the backdrop would
        // show up as a changed frame number.
        for (int slot = 0; slot < 5; ++slot) texture_table[slot] = texture_of_frames(slot == 4 ? 6 : 10);
        set_texture_frame_step(texture_table[4], 1);
    }
};

// Copies of the state a frame could alter, held by value so that the frame cannot change the
// earlier snapshot. A scene that gains a new counter or depth needs it added here and in the
// lambda that fills this, or the Escape test will not notice it moving.
struct Snapshot {
    std::vector<uint8_t> camera, screen, colours;
    TileMarks marks;
    uint64_t frames;
    machine::kit3d::Mat modelling[5], joint[5];
    int texture_frames[5];
    float window_offset, steer_x, steer_y, depths[5];
    int32_t counts[6];
    uint32_t now;
};

}  // namespace

TEST_P(EveryScene, EscapeEndsTheFrameBeforeAnythingIsDrawnOrStepped) {
    const SceneCase& c = GetParam();
    fill_the_world();
    c.set_up();
    palette_effect = 5;
    phase_first_frame = 0;
    fill_camera(sentinel);
    // One small marked area is left on purpose: a frame that clears the marks and a frame that
    // marks everything would both differ from it.
    unmark_all();
    mark_camera_area(show_camera, 0, 0, 1, 1);
    point_at(250, 30);
    // Unequal, non-zero speeds and an off-centre pointer, so that a steering update would be seen
    // on either axis.
    steer_speed_x = 7.0f, steer_speed_y = -3.0f;
    now_ticks = 4242;

    auto take = [&]() {
        Snapshot s;
        s.camera.assign(camera(), camera() + machine::kit3d::picture_bytes);
        s.screen = display_pixels();
        s.colours = display_colours();
        s.marks = camera_marks();
        s.frames = machine::display::presented_frames();
        for (int slot = 0; slot < 5; ++slot) {
            s.modelling[slot] = modelling_of(shape_table[slot]);
            s.joint[slot] = joint_of(shape_table[slot]);
            s.texture_frames[slot] = get_texture_frame(texture_table[slot]);
        }
        s.window_offset = window_offset, s.steer_x = steer_speed_x, s.steer_y = steer_speed_y;
        float depths[5] = {approach_depth, texture_approach_depth, zoom_depth, zoom_depth_second, flight_position};
        std::memcpy(s.depths, depths, sizeof depths);
        int32_t counts[6] = {reveal_count, wipe_count, texture_frame, backdrop_count, palette_choice, morph_step};
        std::memcpy(s.counts, counts, sizeof counts);
        s.now = now_ticks;
        return s;
    };
    auto same_matrix = [](const machine::kit3d::Mat& a, const machine::kit3d::Mat& b) {
        // Compares the matrix elements bit for bit, so even a change from 0.0 to -0.0 counts as a
        // difference.
        return std::memcmp(a.m, b.m, sizeof a.m) == 0;
    };
    Snapshot before = take();
    // The key is queued after the first snapshot and before the frame, so whatever differs later
    // comes from the key or the frame.
    machine::console::push_key(27);
    c.frame();
    Snapshot after = take();

    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(after.frames, before.frames) << "a frame was shown";
    EXPECT_EQ(after.camera, before.camera);
    EXPECT_EQ(after.screen, before.screen);
    EXPECT_EQ(after.colours, before.colours);
    EXPECT_EQ(after.marks, before.marks);
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_TRUE(same_matrix(after.modelling[slot], before.modelling[slot])) << slot;
        EXPECT_TRUE(same_matrix(after.joint[slot], before.joint[slot])) << slot;
        EXPECT_EQ(after.texture_frames[slot], before.texture_frames[slot]) << slot;
    }
    EXPECT_EQ(after.window_offset, before.window_offset) << "a palette step ran";
    EXPECT_EQ(after.steer_x, before.steer_x) << "the mouse handler ran";
    EXPECT_EQ(after.steer_y, before.steer_y) << "the mouse handler ran";
    // memcmp because EXPECT_EQ on two plain arrays would compare their addresses, not their
    // contents.
    EXPECT_EQ(std::memcmp(after.depths, before.depths, sizeof after.depths), 0);
    EXPECT_EQ(std::memcmp(after.counts, before.counts, sizeof after.counts), 0);
    EXPECT_EQ(after.now, before.now) << "the clock was read";
    // Escape is reported through quit_requested alone; the flag that a scene has finished its
    // effect stays clear.
    EXPECT_EQ(effect_done, 0);
}

// With no shape and no texture read at all, each scene still copies its window and shows
// its frame.
TEST_P(EveryScene, NoShapeOrTextureLeavesTheRestDrawn) {
    const SceneCase& c = GetParam();
    // fill_the_world is deliberately not called, so the scene's switches point at slots that this
    // test never filled.
    c.set_up();
    phase_first_frame = 1;
    palette_effect = 5;
    fill_camera(sentinel);
    uint64_t frames_before = machine::display::presented_frames();
    // Four calls take the backdrop variant past its third, where it tries to advance a texture
    // that is not there, and let every scene run beyond its first frame.
    for (int frame = 1; frame <= 4; ++frame) c.frame();
    EXPECT_EQ(machine::display::presented_frames(), frames_before + 4);
    EXPECT_EQ(quit_requested, 0);
    // Width 0 marks the entries without a window; they are checked through the display further
    // down.
    if (c.width > 0) {
        for (int r = c.y; r < c.y + c.rows; ++r)
            for (int col = c.x; col < c.x + c.width; ++col)
                ASSERT_EQ(camera()[r * picture_pitch + col], background_pixel(background_slot, r, col))
                    << r << "," << col;
    }
    std::vector<uint8_t> screen = display_pixels();
    if (c.frame == animated_texture_frame && animation_backdrop) {
        // The advance on the third call found no frame to move to, so picture 0 must still fill
        // the display.
        EXPECT_EQ(backdrop_frame, 0);
        for (int i = 0; i < picture_width * picture_rows; ++i) ASSERT_EQ(screen[i], backdrop_pixel(0, 0)) << i;
    }
    if (c.frame == twin_shapes_frame) {
        // With neither twin present, nothing but the camera's clear colour may reach the display.
        uint8_t background = machine::kit3d::kit().cameras.get(int32_t(show_camera))->background;
        for (int i = 0; i < picture_width * picture_rows; ++i) ASSERT_EQ(screen[i], background) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryScene, ::testing::ValuesIn(every_scene),
                         [](const auto& info) { return std::string(info.param.what); });

// One shape of two missing: the other is still drawn.
TEST_F(Scene3dTest, TwinShapesDrawTheShapeThatIsThere) {
    shape_table[2] = shape_from_script(square_script(0, 0, 1.0f));
    add_shape_to_scene(world_scene, shape_table[2]);
    phase_first_frame = 1;
    next_frame_at_show_time(20000);
    twin_shapes_frame();
    uint8_t background = machine::kit3d::kit().cameras.get(int32_t(show_camera))->background;
    std::vector<uint8_t> screen = display_pixels();
    int drawn = 0;
    // Counts the pixels that differ from the clear colour, each comparison adding 0 or 1. The
    // bound of 1000 out of 320 x 200 = 64000 proves that a real area was drawn without fixing the
    // shape's exact size or pose.
    for (uint8_t p : screen) drawn += p != background;
    EXPECT_GT(drawn, 1000);
}
