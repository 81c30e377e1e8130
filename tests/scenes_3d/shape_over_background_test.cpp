// The shape over background and reflective shape scenes: the fly-in one step a frame, the
// first frame's whole refresh, the palette schedules' last-row-wins order, the reflective
// scene's opening before the key read, and the morph of shape 1 as the scene drives it.
#include <cstring>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "dos/console.h"
#include "platform/rtl.h"
#include "scene_fixture.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "show/frame_input.h"
#include "show/show_state.h"

namespace {

// Puts an unseen square in slots 1 and 4, the shapes the two scenes fly in, over background 3.
// Since the squares draw nothing, the tests can compare pixels exactly with background_pixel.
class ShapeOverBackground : public Scene3dTest {
protected:
    void SetUp() override {
        // Has to run first: the base resets background_slot to 1 and empties shape_table, which
        // would undo the lines below.
        Scene3dTest::SetUp();
        background_slot = 3;
        shape_table[1] = shape_from_script(unseen_square_script());
        add_shape_to_scene(world_scene, shape_table[1]);
        shape_table[4] = shape_from_script(unseen_square_script());
        add_shape_to_scene(world_scene, shape_table[4]);
    }
    // The half-open window both scenes copy after their first frame: 220 columns from 50 and 180
    // rows from 10.
    static bool in_window(int r, int col) { return r >= 10 && r < 190 && col >= 50 && col < 270; }
};

struct FlyInCase {
    const char* what;
    void (*frame)();
    // Each scene keeps a depth variable of its own, so the test reaches it through this pointer.
    float* depth;
    int slot;  // the shape the scene flies in
};

// GoogleTest finds this by argument lookup and prints the case's name in messages in place of its
// raw bytes.
void PrintTo(const FlyInCase& c, std::ostream* os) { *os << c.what; }

class FlyIn : public ShapeOverBackground, public ::testing::WithParamInterface<FlyInCase> {};

}  // namespace

// Repeats the scene's float arithmetic in the same order, so depths are compared exactly, without
// a tolerance. The first frame sets 256 and steps at once, giving 224, then 196, then 171.5.
TEST_P(FlyIn, OneStepAFrameUntilTheTranslationTruncatesToZero) {
    const FlyInCase& c = GetParam();
    shape_slot = c.slot;
    *c.depth = 5.0f;  // where an earlier phase left it; the first frame restarts from 256
    phase_first_frame = 1;
    float depth = 256.0f;
    int first_at_origin = 0;
    for (int frame = 1; frame <= 130; ++frame) {
        c.frame();
        depth = depth - depth * 0.125f;
        ASSERT_EQ(*c.depth, depth) << frame;
        double z = modelling_of(shape_table[c.slot]).m[2][3];
        // The kit stores the translation in units of 1/65536, and the conversion drops the
        // fraction toward zero. The float depth itself is still above 0 when the stored value
        // becomes 0.
        ASSERT_EQ(z, FixedReal(-depth * 65536.0) / 65536.0) << frame;
        if (frame == 1) {
            EXPECT_EQ(z, -224.0);
        }
        if (frame == 2) {
            EXPECT_EQ(z, -196.0);
        }
        if (frame == 3) {
            EXPECT_EQ(z, -171.5);
        }
        // Keeps just the first such frame, since later ones are at the origin as well.
        if (z == 0.0 && first_at_origin == 0) first_at_origin = frame;
    }
    // The stored value is 0 once 256 * 65536 * 0.875^n falls below 1, and 125 is the smallest such
    // n.
    EXPECT_EQ(first_at_origin, 125);

    // Near the smallest float the depth stops shrinking but stays above 0; every frame still
    // makes its one step and returns.
    *c.depth = 1e-42f;
    // Set without phase_first_frame, which is 0 by now, so the scene goes on from this depth and
    // does not restart from 256.
    depth = 1e-42f;
    for (int frame = 1; frame <= 60; ++frame) {
        c.frame();
        depth = depth - depth * 0.125f;
        ASSERT_EQ(*c.depth, depth) << frame;
    }
    EXPECT_GT(*c.depth, 0.0f);
    // At 4 units of the smallest float an eighth is half a unit, which rounds to even, here 0, so
    // the subtraction changes nothing. At 5 units the eighth still rounds up to 1 and leads to 4.
    EXPECT_EQ(*c.depth, 4 * std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(modelling_of(shape_table[c.slot]).m[2][3], 0.0);
}

// The case name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Scenes, FlyIn,
    ::testing::Values(FlyInCase{"shape_over_background", shape_over_background_frame, &zoom_depth, 1},
                      FlyInCase{"reflective_shape", reflective_shape_frame, &zoom_depth_second, 4}),
    [](const auto& info) { return std::string(info.param.what); });

namespace {

// The two scenes share the checks in full, so a case needs no more than the frame function.
struct OpeningCase {
    const char* what;
    void (*frame)();
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.what; }

class Opening : public ShapeOverBackground, public ::testing::WithParamInterface<OpeningCase> {};

}  // namespace

// Both scenes open a phase with the whole picture copied and the whole screen refreshed (the
// reflective shape scene by its own choice), and afterwards mark and copy only the window.
TEST_P(Opening, FirstFrameRefreshesTheWholeScreenLaterFramesOnlyTheWindow) {
    const OpeningCase& c = GetParam();
    shape_slot = 4;
    // Marks and pixels are cleared to known values first, so whatever is found afterwards was made
    // by this frame.
    unmark_all();
    fill_camera(sentinel);
    phase_first_frame = 1;
    c.frame();
    EXPECT_EQ(phase_first_frame, 0);
    EXPECT_EQ(camera_marks(), all_tiles());
    std::vector<uint8_t> screen = display_pixels();
    for (int r = 0; r < picture_rows; ++r)
        for (int col = 0; col < picture_width; ++col) {
            // The two buffers have different row lengths: 324 bytes in the camera picture with its
            // hidden columns, 320 on the display.
            ASSERT_EQ(camera()[r * picture_pitch + col], background_pixel(3, r, col)) << r << "," << col;
            ASSERT_EQ(screen[r * picture_width + col], background_pixel(3, r, col)) << r << "," << col;
        }

    // Pixels the second frame does not copy now keep the sentinel, which no background contains.
    fill_camera(sentinel);
    c.frame();
    // The window covers tile columns 1..8 and rows 0..5, so 48 of the 70 tiles are marked. Tiles
    // are whole, so the marked area reaches beyond the window itself.
    EXPECT_EQ(camera_marks(), tiles_touched(50, 10, 220, 180));
    for (int r = 0; r < picture_rows; ++r)
        for (int col = 0; col < picture_width; ++col) {
            uint8_t want = in_window(r, col) ? background_pixel(3, r, col) : sentinel;
            ASSERT_EQ(camera()[r * picture_pitch + col], want) << r << "," << col;
        }
    // The screen outside the marked tiles keeps what it last showed.
    screen = display_pixels();
    // Tile (0, 0) is unmarked: the camera picture holds the sentinel there, yet the display still
    // has the first frame's pixel. The same goes for the opposite corner in tile row 6, column 9.
    // Pixel (100, 100) lies inside the window and was copied again.
    EXPECT_EQ(screen[0], background_pixel(3, 0, 0));
    EXPECT_EQ(screen[199 * picture_width + 319], background_pixel(3, 199, 319));
    EXPECT_EQ(screen[100 * picture_width + 100], background_pixel(3, 100, 100));
}

INSTANTIATE_TEST_SUITE_P(Scenes, Opening,
                         ::testing::Values(OpeningCase{"shape_over_background", shape_over_background_frame},
                                           OpeningCase{"reflective_shape", reflective_shape_frame}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ShapeOverBackground, ReflectiveSceneOpensBeforeTheKeyReadSoItsPaletteStepsNeverSeeTheFlag) {
    // Escape in the first frame: the opening has happened, nothing else.
    zoom_depth_second = 3.0f;
    phase_first_frame = 1;
    // 27 is the Escape character; it waits in the console until the frame reads its key.
    machine::console::push_key(27);
    reflective_shape_frame();
    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(phase_first_frame, 0);
    // Exactly 256 shows that the depth was restarted but no fly-in step followed, which would have
    // left 224.
    EXPECT_EQ(zoom_depth_second, 256.0f);
    // The quit request is dropped so that it cannot affect the frames below.
    quit_requested = 0;

    // Effect 5 writes colours 0..210 from render_palette only while phase_first_frame is set:
    // the shape over background scene's first palette step sees the flag, the reflective
    // scene's never do.
    struct {
        void (*frame)();
        bool sees_flag;
    } scenes[] = {{reflective_shape_frame, false}, {shape_over_background_frame, true}};
    for (const auto& s : scenes) {
        shape_slot = 4;
        palette_effect = 5;
        // Both the palette and the display go back to black before each scene, so colours left by
        // the previous one cannot pass for new ones.
        for (PaletteEntry& e : output_palette) e = {0, 0, 0};
        write_palette_range(0, 255, output_palette);
        phase_first_frame = 1;
        s.frame();
        std::vector<uint8_t> colours = display_colours();
        for (int colour = 0; colour < 210; ++colour)
            for (int component = 0; component < 3; ++component) {
                // The render palette's tag puts 5 in the blue of each entry, so a written colour
                // can never be mistaken for black. Colour 200, for example, must show as (8, 43,
                // 5).
                uint8_t want = s.sees_flag ? shown(render_palette[colour])[component] : 0;
                ASSERT_EQ(colours[colour * 3 + component], want) << s.sees_flag << " colour " << colour;
            }
    }
}

namespace {

// One moment on a scene's palette timeline. hits goes into palette_hits, which has to be set for
// the rows to apply; t is the show time in ticks.
struct ScheduleCase {
    const char* what;
    void (*frame)();
    int32_t hits;
    uint32_t t;
    int32_t effect;   // palette_effect after the frame
    int32_t fade_on;  // palette_fade_on after the frame
};

void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.what << " t=" << c.t; }

class Schedule : public ShapeOverBackground, public ::testing::WithParamInterface<ScheduleCase> {};

constexpr int32_t timeline_effect = 6;  // no effect: the steps leave the palettes alone
void (*const shape_frame)() = shape_over_background_frame;
void (*const reflective_frame)() = reflective_shape_frame;

}  // namespace

// A row holds from its mark onward, with no end. At t = 17985 the shape scene's rows at 17646,
// 17811 and 17985 all hold and set 10, 8 and 10 in turn, so 10 remains.
TEST_P(Schedule, EveryRowThatHoldsIsAppliedInOrderSoTheLastWins) {
    const ScheduleCase& c = GetParam();
    shape_slot = 4;
    palette_hits = c.hits;
    // No row sets this value, so finding it afterwards means that no row was applied.
    palette_effect = timeline_effect;
    next_frame_at_show_time(c.t);
    c.frame();
    // Confirms that the frame read its clock in the prepared tick; one tick off would put the
    // boundary cases on the wrong side of a mark.
    ASSERT_EQ(now_ticks - show_start_ticks, c.t);
    EXPECT_EQ(palette_effect, c.effect);
    EXPECT_EQ(palette_fade_on, c.fade_on);
}

// Times come in pairs around a mark where the edge matters: 17645 leaves the effect alone and
// 17646 sets 10. At 20900 the shape scene is past the reflective scene's fade mark, 20887, and
// must still give 8 with no fade. With hits at 0 even the last mark changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Marks, Schedule,
    ::testing::Values(ScheduleCase{"shape_before_first_mark", shape_frame, 1, 17645, timeline_effect, 0},
                      ScheduleCase{"shape_first_mark", shape_frame, 1, 17646, 10, 0},
                      ScheduleCase{"shape_up_to_second_mark", shape_frame, 1, 17810, 10, 0},
                      ScheduleCase{"shape_second_mark", shape_frame, 1, 17811, 8, 0},
                      ScheduleCase{"shape_third_mark", shape_frame, 1, 17985, 10, 0},
                      ScheduleCase{"shape_up_to_last_mark", shape_frame, 1, 18164, 10, 0},
                      ScheduleCase{"shape_last_mark", shape_frame, 1, 18165, 8, 0},
                      ScheduleCase{"shape_long_after", shape_frame, 1, 30000, 8, 0},
                      ScheduleCase{"shape_hits_off", shape_frame, 0, 18165, timeline_effect, 0},
                      ScheduleCase{"shape_ignores_reflective_marks", shape_frame, 1, 20900, 8, 0},
                      ScheduleCase{"reflective_before_first_mark", reflective_frame, 1, 19025, timeline_effect, 0},
                      ScheduleCase{"reflective_11", reflective_frame, 1, 19026, 11, 0},
                      ScheduleCase{"reflective_9", reflective_frame, 1, 19184, 9, 0},
                      ScheduleCase{"reflective_11_again", reflective_frame, 1, 19361, 11, 0},
                      ScheduleCase{"reflective_9_again", reflective_frame, 1, 19530, 9, 0},
                      ScheduleCase{"reflective_5", reflective_frame, 1, 19671, 5, 0},
                      ScheduleCase{"reflective_10", reflective_frame, 1, 20376, 10, 0},
                      ScheduleCase{"reflective_9_third", reflective_frame, 1, 20541, 9, 0},
                      ScheduleCase{"reflective_10_again", reflective_frame, 1, 20716, 10, 0},
                      ScheduleCase{"reflective_up_to_fade", reflective_frame, 1, 20886, 10, 0},
                      ScheduleCase{"reflective_fade", reflective_frame, 1, 20887, 9, 1},
                      ScheduleCase{"reflective_hits_off", reflective_frame, 0, 20887, timeline_effect, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// The second frame runs at 19000, before the reflective scene's first mark at 19026, so none of
// its rows holds and the flag can only be what the first frame left.
TEST_F(ShapeOverBackground, FadeFlagStaysSetOnceTheLastRowHasHeld) {
    shape_slot = 4;
    palette_hits = 1;
    next_frame_at_show_time(20887);
    reflective_shape_frame();
    ASSERT_EQ(palette_fade_on, 1);
    // A later frame before the mark (as in a replayed phase) does not clear it.
    next_frame_at_show_time(19000);
    reflective_shape_frame();
    EXPECT_EQ(palette_fade_on, 1);
}

namespace {

// Vertex counts for the three forms, and whether the deltas should move shape 1 at all.
struct MorphCase {
    const char* what;
    int vertices;         // of shape 1
    int target_vertices;  // of shapes 2 and 3 as read; -1 for no shape 2
    bool morphs;
};

void PrintTo(const MorphCase& c, std::ostream* os) { *os << c.what; }

// Derives from the plain fixture because it fills slots 1 to 3 itself; background and shape slots
// stay at their reset value of 1.
class SceneMorph : public Scene3dTest, public ::testing::WithParamInterface<MorphCase> {};

// Vertices count from 1, and the result is in fixed point, so comparisons are exact.
FixedReal coordinate(Shape shape, int vertex, int axis) {
    FixedReal p[3] = {0, 0, 0};
    get_vertex_position(shape, vertex, p);
    return p[axis];
}

}  // namespace

// As start-up reads the three forms and builds the deltas, then the scene steps the morph
// once a frame while deform_active is set. Shape 1 morphs whole, or, when a target is
// missing or short or when it has more vertices than the tables hold, keeps its form.
TEST_P(SceneMorph, TheShapeMorphsWholeOnlyWhenEveryTargetIsCompleteAndTheTablesHoldIt) {
    const MorphCase& c = GetParam();
    shape_table[1] = shape_from_script(line_of_vertices_script(c.vertices, 0.25f, 0.0f));
    shape_table[2] = c.target_vertices < 0 ? Shape::none
                                           : shape_from_script(line_of_vertices_script(c.target_vertices, 0.5f, 1.0f));
    shape_table[3] = shape_from_script(line_of_vertices_script(std::max(c.target_vertices, c.vertices), 0.25f, -2.0f));
    morph_vertex_count = shape_vertex_count(shape_table[1]);
    ASSERT_EQ(morph_vertex_count, c.vertices);
    build_morph_deltas();
    // The deltas from the forms as read, the rule's own way: a tenth, truncated.
    std::vector<std::array<long long, 3>> from(c.vertices + 1), delta[3];
    Shape forms[4] = {shape_table[1], shape_table[2], shape_table[3], shape_table[1]};
    for (int k = 0; k < 3; ++k) {
        delta[k].resize(c.vertices + 1);
        for (int v = 1; v <= c.vertices; ++v)
            for (int a = 0; a < 3; ++a) {
                long long p = coordinate(forms[k], v, a), q = coordinate(forms[k + 1], v, a);
                delta[k][v][a] = c.morphs ? (q - p) / 10 : 0;
            }
    }
    for (int v = 1; v <= c.vertices; ++v)
        for (int a = 0; a < 3; ++a) from[v][a] = coordinate(shape_table[1], v, a);
    destroy_shape(shape_table[2]);
    destroy_shape(shape_table[3]);
    shape_table[2] = shape_table[3] = Shape::none;
    add_shape_to_scene(world_scene, shape_table[1]);

    deform_active = 1;
    std::vector<std::array<long long, 3>> want = from;
    int step = 0, leg = 0;
    for (int frame = 1; frame <= 45; ++frame) {
        shape_over_background_frame();
        if (++step == 10) {
            step = 0;
            leg = (leg + 1) % 3;
        }
        for (int v = 1; v <= c.vertices; ++v)
            for (int a = 0; a < 3; ++a) want[v][a] += delta[leg][v][a];
        for (int v = 1; v <= c.vertices; ++v)
            for (int a = 0; a < 3; ++a)
                ASSERT_EQ(coordinate(shape_table[1], v, a), want[v][a]) << "frame " << frame << " vertex " << v;
    }
    if (c.morphs) {
        EXPECT_NE(want[1][1], from[1][1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SceneMorph,
                         ::testing::Values(MorphCase{"complete", 6, 6, true}, MorphCase{"complete_159", 159, 159, true},
                                           MorphCase{"more_than_159_vertices", 160, 160, false},
                                           MorphCase{"target_missing", 6, -1, false},
                                           MorphCase{"target_short", 6, 4, false}),
                         [](const auto& info) { return std::string(info.param.what); });
