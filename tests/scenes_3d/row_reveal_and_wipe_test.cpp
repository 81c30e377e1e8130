// The row reveal, two rows a frame and the top of the palette loaded from the 55th frame on,
// in its own scene and as mode 2 of the wipe; and the two-sided wipe with the rings receding.
#include <cstring>
#include <set>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "scene_fixture.h"
#include "scenes/scenes.h"
#include "show/show_state.h"

namespace {

struct RevealCase {
    const char* what;
    void (*frame)();
    int32_t* count;
    int32_t count_before;  // the count as the phase finds it
    int32_t mode;          // wipe_mode
    int32_t first_frame;   // phase_first_frame as the timeline sets it
    const PaletteEntry* palette;
    bool marks_every_frame;
};

void PrintTo(const RevealCase& c, std::ostream* os) { *os << c.what; }

class RowReveal : public Scene3dTest, public ::testing::WithParamInterface<RevealCase> {};

// Rows of the camera picture that differ from before.
std::set<int> changed_rows(const std::vector<uint8_t>& before, const uint8_t* after) {
    std::set<int> rows;
    for (int r = 0; r < picture_rows; ++r)
        if (std::memcmp(before.data() + r * picture_pitch, after + r * picture_pitch, picture_pitch) != 0)
            rows.insert(r);
    return rows;
}

}  // namespace

TEST_P(RowReveal, TwoRowsAFrameThenThePaletteTopThenDone) {
    const RevealCase& c = GetParam();
    background_slot = 2;
    wipe_mode = c.mode;
    *c.count = c.count_before;
    phase_first_frame = c.first_frame;
    palette_effect = 5;  // its window offset counts the palette steps: 255, 254, ...
    fill_camera(sentinel);

    for (int n = 1; n <= 101; ++n) {
        SCOPED_TRACE(::testing::Message() << c.what << " frame " << n);
        unmark_all();
        std::vector<uint8_t> camera_before(camera(), camera() + machine::kit3d::picture_bytes);
        std::vector<uint8_t> colours_before = display_colours();
        float offset_before = window_offset;

        c.frame();

        // Rows 2n - 1 from the top and 200 - 2n from the bottom, all 320 columns, nothing else.
        std::set<int> want_rows;
        if (n <= 100) want_rows = {2 * n - 1, 200 - 2 * n};
        ASSERT_EQ(changed_rows(camera_before, camera()), want_rows);
        for (int r : want_rows)
            for (int col = 0; col < picture_pitch; ++col) {
                uint8_t want = col < picture_width ? background_pixel(2, r, col) : sentinel;
                ASSERT_EQ(camera()[r * picture_pitch + col], want) << "row " << r << " column " << col;
            }
        EXPECT_EQ(effect_done, n == 101 ? 1 : 0);

        // One palette step in each of the first 54 frames, none after.
        float want_offset = offset_before;
        if (n <= 54) want_offset = offset_before == 0.0f ? 255.0f : offset_before - 1.0f;
        EXPECT_EQ(window_offset, want_offset);

        // From the 55th frame to the 100th, colour 310 - n + k takes entry k, up to 255;
        // no colour below is touched.
        std::vector<uint8_t> colours = display_colours();
        int first_written = n >= 55 && n <= 100 ? 310 - n : (n <= 54 ? 210 : 256);
        for (int colour = 0; colour < 256; ++colour) {
            for (int component = 0; component < 3; ++component) {
                uint8_t got = colours[colour * 3 + component];
                if (colour < first_written) {
                    ASSERT_EQ(got, colours_before[colour * 3 + component]) << "colour " << colour;
                } else if (n >= 55 && n <= 100) {
                    ASSERT_EQ(got, shown(c.palette[colour - first_written])[component]) << "colour " << colour;
                }
            }
        }

        // The whole picture is marked while the count is below 99 before the frame (every
        // frame in the wipe's mode 2), and the marked rows reach the display.
        bool marked = c.marks_every_frame || n - 1 < 99;
        EXPECT_EQ(camera_marks(), marked ? all_tiles() : no_tiles());
        if (marked && n <= 100) {
            std::vector<uint8_t> screen = display_pixels();
            for (int r : want_rows)
                ASSERT_EQ(std::memcmp(screen.data() + r * picture_width, camera() + r * picture_pitch, picture_width),
                          0);
        }
    }
    // Frame 55 loads colour 255 from entry 0, frame 100 colours 210..255 from entries 0..45:
    // the display now holds entries 0..45 in 210..255.
    std::vector<uint8_t> colours = display_colours();
    for (int k = 0; k <= 45; ++k)
        for (int component = 0; component < 3; ++component)
            EXPECT_EQ(colours[(210 + k) * 3 + component], shown(c.palette[k])[component]) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, RowReveal,
    ::testing::Values(RevealCase{"row_reveal", row_reveal_frame, &reveal_count, 0, 0, 0, working_palette, false},
                      // A mode 2 phase after a mode 1 phase starts again from row pair 1.
                      RevealCase{"wipe_mode_2", wipe_reveal_frame, &wipe_count, 340, 2, 1, floor_palette_a, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Scene3dTest, RowRevealCountIsNeverResetSoASecondRunEndsAtOnce) {
    for (int n = 1; n <= 101; ++n) row_reveal_frame();
    ASSERT_EQ(effect_done, 1);
    effect_done = 0;
    phase_first_frame = 1;
    fill_camera(sentinel);
    row_reveal_frame();
    EXPECT_EQ(effect_done, 1);
    EXPECT_EQ(reveal_count, 102);
    for (int i = 0; i < machine::kit3d::picture_bytes; ++i) ASSERT_EQ(camera()[i], sentinel) << i;
}

TEST_F(Scene3dTest, WipeModeTwoRestartsItsCountAtEachPhase) {
    wipe_mode = 2;
    phase_first_frame = 1;
    for (int n = 1; n <= 101; ++n) wipe_reveal_frame();
    ASSERT_EQ(effect_done, 1);
    effect_done = 0;
    phase_first_frame = 1;
    fill_camera(sentinel);
    wipe_reveal_frame();
    EXPECT_EQ(effect_done, 0);
    EXPECT_EQ(wipe_count, 1);
    EXPECT_EQ(camera()[1 * picture_pitch], background_pixel(1, 1, 0));
    EXPECT_EQ(camera()[198 * picture_pitch + 319], background_pixel(1, 198, 319));
}

namespace {

class Wipe : public Scene3dTest {
protected:
    void SetUp() override {
        Scene3dTest::SetUp();
        shape_table[0] = shape_from_script(unseen_square_script());
        add_shape_to_scene(world_scene, shape_table[0]);
        background_slot = 3;
        wipe_mode = 1;
        wipe_count = 123;  // as a previous phase left it
        phase_first_frame = 1;
        palette_effect = 5;
    }
    // Whether pixel (row, column) has been wiped in once the count is n.
    static bool wiped(int n, int row, int column) {
        int left = n * (200 - row) / 200;
        int right = n * row / 200;
        return column < left || column >= 320 - right;
    }
};

}  // namespace

TEST_F(Wipe, ClosesInFromBothSidesWhileTheRingsRecedeAndEndsOnTheSeventeenthFrame) {
    fill_camera(sentinel);
    for (int frame = 1; frame <= 17; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        float offset_before = window_offset;
        wipe_reveal_frame();
        int n = 20 * frame;

        for (int r = 0; r < picture_rows; ++r)
            for (int col = 0; col < picture_pitch; ++col) {
                uint8_t want = col < picture_width && wiped(n, r, col) ? background_pixel(3, r, col) : sentinel;
                ASSERT_EQ(camera()[r * picture_pitch + col], want) << "row " << r << " column " << col;
            }
        std::vector<uint8_t> screen = display_pixels();
        for (int r = 0; r < picture_rows; ++r)
            ASSERT_EQ(std::memcmp(screen.data() + r * picture_width, camera() + r * picture_pitch, picture_width), 0)
                << r;

        // The rings at -(n / 10) whole units: -2 on the first frame, -32 on the 16th.
        const machine::kit3d::Mat& m = modelling_of(shape_table[0]);
        EXPECT_EQ(m.m[2][3], -double(n / 10));
        EXPECT_EQ(m.m[0][3], 0.0);
        EXPECT_EQ(m.m[1][3], 0.0);
        EXPECT_EQ(effect_done, frame == 17 ? 1 : 0);
        EXPECT_EQ(window_offset, offset_before == 0.0f ? 255.0f : offset_before - 1.0f);
    }
    EXPECT_EQ(wipe_count, 340);
    EXPECT_EQ(modelling_of(shape_table[0]).m[2][3], -34.0);
}

TEST_F(Wipe, FirstFrameWidthsAndTheFrameThatCompletesThePicture) {
    fill_camera(sentinel);
    wipe_reveal_frame();
    auto row_span = [&](int row, uint8_t colour_is_background) {
        std::vector<int> columns;
        for (int col = 0; col < picture_width; ++col)
            if ((camera()[row * picture_pitch + col] != sentinel) == bool(colour_is_background)) columns.push_back(col);
        return columns;
    };
    // Row 0: 20 pixels from the left, none from the right.
    std::vector<int> top = row_span(0, 1);
    ASSERT_EQ(top.size(), 20u);
    EXPECT_EQ(top.front(), 0);
    EXPECT_EQ(top.back(), 19);
    // Row 199: none from the left (20 x 1 / 200 is 0), 19 from the right from x = 301.
    std::vector<int> bottom = row_span(199, 1);
    ASSERT_EQ(bottom.size(), 19u);
    EXPECT_EQ(bottom.front(), 301);
    EXPECT_EQ(bottom.back(), 319);

    for (int frame = 2; frame <= 16; ++frame) wipe_reveal_frame();
    // n = 320: the two segments of every row meet, less at most one pixel of rounding.
    for (int r = 0; r < picture_rows; ++r) EXPECT_LE(row_span(r, 0).size(), 1u) << r;
    EXPECT_EQ(effect_done, 0);
    wipe_reveal_frame();
    EXPECT_EQ(effect_done, 1);
    for (int r = 0; r < picture_rows; ++r) EXPECT_EQ(row_span(r, 0).size(), 0u) << r;

    // The last copy, row 199's right segment of 340 x 199 / 200 = 338 pixels, starts 18 to
    // the left of the picture.
    EXPECT_EQ(bg_window_x, -18);
    EXPECT_EQ(bg_window_y, 199);
    EXPECT_EQ(bg_window_width, 338);
    EXPECT_EQ(bg_window_rows, 1);
}

TEST_F(Wipe, TheNextScenesFirstFrameMarksTheWindowTheWipeLeftClippedToThePicture) {
    for (int frame = 1; frame <= 17; ++frame) wipe_reveal_frame();
    ASSERT_EQ(bg_window_x, -18);
    // Phase 17 begins without phase_first_frame: its first frame marks the window as the
    // wipe's last copy left it, (-18, 199, 338, 1), which the kit clips to row 199's tiles.
    shape_table[3] = shape_from_script(unseen_square_script());
    add_shape_to_scene(world_scene, shape_table[3]);
    texture_table[3] = texture_of_frames(10);
    shape_slot = 3;
    approach_active = 1;
    fill_camera(sentinel);
    animated_texture_frame();
    EXPECT_EQ(camera_marks(), tiles_touched(0, 199, 320, 1));
    // Only the bottom row of tiles reached the display this frame; the window was copied.
    std::vector<uint8_t> screen = display_pixels();
    EXPECT_EQ(screen[199 * picture_width], sentinel);
    EXPECT_EQ(screen[192 * picture_width + 100], camera()[192 * picture_pitch + 100]);
    EXPECT_NE(screen[0], sentinel);
    EXPECT_EQ(camera()[100 * picture_pitch + 100], background_pixel(3, 100, 100));
}
