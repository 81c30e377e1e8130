// Quadrant pan: the view copied out of pan_port on its circle, whole or as four quadrants
// whose sources move with the offsets negated (the copies themselves not flipped); pan
// variant 2 standing still on one 320 x 200 region; the animation inverting the rectangle
// its picture covers, from the bank of the variant, forwards and backwards; slots that hold
// no picture; and the palette picks.
#include <algorithm>
#include <cstring>

#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/rtl.h"
#include "scene_2d_fixture.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

namespace {

struct Size {
    int width, height;
};
// Each animation slot's picture has a size of its own, so that the inverted rectangle names
// the slot and the bank it came from.
Size bank_a_size(int slot) { return {30 + 5 * slot, 20 + 3 * slot}; }
Size bank_b_size(int slot) { return {60 + 4 * slot, 12 + 2 * slot}; }
uint8_t animation_pixels(int x, int y) { return uint8_t((x * 13 + y * 7) & 0xff); }

// The view for offsets (a, b): the single view from (100 + a, 100 + b), or the four
// quadrants, each a straight copy of its own source rectangle.
ExpectedPicture pan_view(int a, int b, bool quadrants) {
    return picture_of([=](int x, int y) {
        if (!quadrants) return int(pan_value(100 + a + x, 100 + b + y));
        int source_x = x < 160 ? 100 + a + x : 260 - a + (x - 160);
        int source_y = y < 100 ? 100 + b + y : 200 - b + (y - 100);
        return int(pan_value(source_x, source_y));
    });
}

void invert_rectangle(ExpectedPicture& picture, Size size) {
    for (int y = 0; y < std::min(size.height, screen_height); ++y)
        for (int x = 0; x < std::min(size.width, screen_width); ++x) picture.at(x, y) = inverted(picture.at(x, y));
}

class QuadrantPan : public Scene2dTest {
protected:
    void SetUp() override {
        Scene2dTest::SetUp();
        for (int slot = 0; slot < 18; ++slot) {
            animation_bank_a[slot] = hold_file(
                pcx_file(bank_a_size(slot).width, bank_a_size(slot).height, animation_pixels));
            animation_bank_b[slot] = hold_file(
                pcx_file(bank_b_size(slot).width, bank_b_size(slot).height, animation_pixels));
        }
    }
};

struct PanCase {
    const char* name;
    int variant, quadrants;
    int angle_before, backward;
    int angle;  // after this frame's turn
};

class PanViews : public QuadrantPan, public ::testing::WithParamInterface<PanCase> {};

TEST_P(PanViews, ViewAndQuadrantsComeFromTheirMirroredSources) {
    const PanCase& c = GetParam();
    pan_variant = c.variant;
    quadrant_mode = c.quadrants;
    pan_angle = c.angle_before;
    pan_backward = c.backward;
    anim_frame = 5;
    quadrant_pan_frame();
    ASSERT_EQ(pan_angle, c.angle);

    int a = 0, b = 0;
    if (c.variant != 2) {
        a = int(100 * table_sine(c.angle));
        b = int(100 * table_cosine(c.angle));
    }
    ExpectedPicture expected = pan_view(a, b, c.quadrants);
    invert_rectangle(expected, c.variant == 2 ? bank_b_size(5) : bank_a_size(5));
    EXPECT_TRUE(display_shows(expected)) << "a = " << a << ", b = " << b;
    EXPECT_EQ(pan_x, c.quadrants ? 260 - a : 100 + a);
    EXPECT_EQ(pan_y, c.quadrants ? 200 - b : 100 + b);
}

// Angles in every quarter of the circle, forwards and backwards, with the wraps; 360 stays.
INSTANTIATE_TEST_SUITE_P(
    Views, PanViews,
    ::testing::Values(PanCase{"single_view", 1, 0, 40, 0, 50}, PanCase{"quadrants", 1, 1, 40, 0, 50},
                      PanCase{"quadrants_second_quarter", 1, 1, 125, 0, 135},
                      PanCase{"quadrants_third_quarter", 1, 1, 200, 1, 190}, PanCase{"backward_wrap", 1, 1, 5, 1, 355},
                      PanCase{"forward_wrap", 1, 1, 355, 0, 5}, PanCase{"single_at_360", 1, 0, 350, 0, 360},
                      PanCase{"variant_2_single", 2, 0, 40, 0, 50}, PanCase{"variant_2_quadrants", 2, 1, 300, 0, 310}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuadrantPan, Variant2ShowsOneRegionInBothModes) {
    pan_variant = 2;
    std::vector<uint8_t> single, quadrants;
    for (int mode : {0, 1}) {
        quadrant_mode = mode;
        anim_frame = 0;
        anim_falling = 0;
        quadrant_pan_frame();
        const uint8_t* memory = machine::display::memory();
        (mode ? quadrants : single).assign(memory, memory + screen_width * screen_height);
    }
    EXPECT_EQ(single, quadrants);
    ExpectedPicture expected = picture_of([](int x, int y) { return int(pan_value(100 + x, 100 + y)); });
    invert_rectangle(expected, bank_b_size(0));
    EXPECT_TRUE(display_shows(expected)) << "the region (100, 100, 420, 300)";
}

TEST_F(QuadrantPan, AnimationSwingsForwardsAndBackwardsOverItsFrames) {
    pan_variant = 2;
    int drawn = 0, step = 1;
    for (int frame = 0; frame < 40; ++frame) {
        quadrant_pan_frame();
        ExpectedPicture expected = pan_view(0, 0, false);
        invert_rectangle(expected, bank_b_size(drawn));
        ASSERT_TRUE(display_shows(expected)) << "frame " << frame << " should show slot " << drawn;
        if (drawn == 17) step = -1;
        if (drawn == 0) step = 1;
        drawn += step;
        ASSERT_EQ(anim_frame, drawn);
    }
}

struct EmptySlotCase {
    const char* name;
    std::vector<uint8_t> bytes;  // empty: no bytes at all
};

TEST_F(QuadrantPan, SlotHoldingNoPictureDrawsNothing) {
    std::vector<uint8_t> truncated = pcx_file(50, 40, animation_pixels);
    truncated.resize(truncated.size() / 2);
    std::vector<uint8_t> not_a_picture(500, 0xC3);
    const EmptySlotCase cases[] = {{"no bytes", {}}, {"truncated", truncated}, {"not a picture", not_a_picture}};
    for (const EmptySlotCase& c : cases) {
        animation_bank_a[7] = c.bytes.empty() ? WholeFile{nullptr, 0} : hold_file(c.bytes);
        anim_frame = 7;
        pan_angle = 90;
        quadrant_pan_frame();
        int a = int(100 * table_sine(100)), b = int(100 * table_cosine(100));
        EXPECT_TRUE(display_shows(pan_view(a, b, false))) << c.name;
    }
}

TEST_F(QuadrantPan, PictureLargerThanThePortInvertsAllOfIt) {
    animation_bank_a[3] = hold_file(pcx_file(400, 250, animation_pixels));
    anim_frame = 3;
    pan_angle = 0;
    quadrant_pan_frame();
    ExpectedPicture expected = pan_view(int(100 * table_sine(10)), int(100 * table_cosine(10)), false);
    invert_rectangle(expected, Size{400, 250});
    EXPECT_TRUE(display_shows(expected));
}

TEST_F(QuadrantPan, PalettePickNeverRepeatsAndFillsTheOutputPalette) {
    for (int n = 0; n < 4; ++n)
        for (int k = 0; k < 256; ++k) pan_palettes[n][k] = {uint16_t(n << 12), uint16_t(k << 8), uint16_t(n + k)};
    seed_random(4321);
    PredictedRandom predicted(4321);

    // Neither a first frame nor palette hits: no pick, no draw.
    pan_palette_choice = 2;
    quadrant_pan_frame();
    EXPECT_EQ(pan_palette_choice, 2);

    phase_first_frame = 1;
    palette_hits = 1;
    int previous = 2;
    for (int frame = 0; frame < 30; ++frame) {
        quadrant_pan_frame();
        int choice;
        do {
            choice = int(predicted.next() * (1.0 / 32768.0) * 4.0);
        } while (choice == previous);
        ASSERT_EQ(pan_palette_choice, choice) << "frame " << frame;
        ASSERT_EQ(std::memcmp(output_palette, pan_palettes[choice], sizeof output_palette), 0);
        previous = choice;
    }
    EXPECT_EQ(phase_first_frame, 0);
}

}  // namespace
