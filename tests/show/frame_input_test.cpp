// The frame input handlers: speeds from the pointer, palette stepping and its wraps, the
// button-2 debounce, the pan palette draw and the key read.
#include <cstring>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "show/frame_input.h"
#include "show/show_state.h"
#include "show_test_machine.h"

namespace {

// Each test gets a newly started machine, and SetUp zeroes the globals that the handlers read and
// write. They belong to the process, not the fixture, so a choice or tick left by one test could
// otherwise reach the next.
class FrameInput : public ShowTestMachine {
protected:
    void SetUp() override {
        ShowTestMachine::SetUp();
        palette_choice = 0;
        palette_effect = 0;
        palette_direct = 0;
        effect_toggle_ticks = 0;
        pan_backward_ticks = 0;
        pan_backward = 0;
        pan_palette_choice = 0;
        now_ticks = 0;
    }
    // The pointer stays at the centre, where all three speeds are zero, so the buttons are the
    // only input that varies.
    static void hold_buttons(int buttons) { machine::pointer::host_place(160, 100, buttons); }
};

// Entry k of palette `tag` carries the tag in red and k in green, so a copy shows its origin.
void tag_palette(PaletteEntry* palette, int tag) {
    // The shift by 10 puts the tag in the bits the display keeps: tag 9 is stored as 9216 and
    // reads back from the DAC as 9216 >> 10 = 9. Tags must stay below 64 to fit 16 bits.
    for (int k = 0; k < 256; ++k) palette[k] = {static_cast<uint16_t>(tag << 10), static_cast<uint16_t>(k << 8), 0};
}

// The expected speeds are (160 - x) / 8 for spin, (160 - x) / 4 for steer_x and (y - 100) / 2 for
// steer_y. At x = 319 the spin is -159 / 8 = -19.875. These fractions are exact in binary, so the
// test can compare with EXPECT_EQ.
struct SpeedCase {
    int x, y;
    float spin, steer_x, steer_y;
};

TEST_F(FrameInput, SpeedsFollowThePointerAtTheEdgesAndTheCentre) {
    const SpeedCase cases[] = {
        {0, 0, 20.0f, 40.0f, -50.0f},
        {160, 100, 0.0f, 0.0f, 0.0f},
        {319, 199, -19.875f, -39.75f, 49.5f},
        {150, 110, 1.25f, 2.5f, 5.0f},
    };
    for (const SpeedCase& c : cases) {
        move_pointer(c.x, c.y);
        read_mouse_early();
        read_mouse_shapes();
        EXPECT_EQ(spin_speed, c.spin) << "at " << c.x << "," << c.y;
        EXPECT_EQ(steer_speed_x, c.steer_x) << "at " << c.x << "," << c.y;
        EXPECT_EQ(steer_speed_y, c.steer_y) << "at " << c.x << "," << c.y;
    }
}

struct WrapCase {
    void (*handler)();
    const char* name;
    int32_t start;
    int32_t expected;
};

TEST_F(FrameInput, ButtonOneStepsThePaletteChoiceAndWraps) {
    // The early handler wraps at 6, the shapes handler at 7; a value already past the bound
    // wraps as well.
    const WrapCase cases[] = {
        {read_mouse_early, "early", 4, 5},   {read_mouse_early, "early", 5, 0},    {read_mouse_early, "early", 6, 0},
        {read_mouse_early, "early", 9, 0},   {read_mouse_shapes, "shapes", 5, 6},  {read_mouse_shapes, "shapes", 6, 0},
        {read_mouse_shapes, "shapes", 7, 0}, {read_mouse_shapes, "shapes", 12, 0},
    };
    // The button stays down through all the cases, since button 1 steps on every call and needs no
    // release.
    hold_buttons(1);
    for (const WrapCase& c : cases) {
        palette_choice = c.start;
        c.handler();
        EXPECT_EQ(palette_choice, c.expected) << c.name << " from " << c.start;
    }
}

TEST_F(FrameInput, HoldingButtonOneStepsOncePerFrame) {
    for (int n = 0; n < 6; ++n) tag_palette(show_palettes[n], n + 1);
    hold_buttons(1);
    palette_choice = 3;
    for (int32_t expected : {4, 5, 0, 1, 2}) {
        read_mouse_early();
        EXPECT_EQ(palette_choice, expected);
        // Every entry of a palette has the same tag in red, so one entry is enough to tell which
        // palette was copied.
        EXPECT_EQ(working_palette[7].red, show_palettes[expected][7].red);
    }
}

TEST_F(FrameInput, EarlyButtonOneReadsTheClockIntoNowTicks) {
    // The extra 5000 us is half a tick, so a little virtual time spent in the calls cannot push
    // the clock on to tick 501.
    advance_clock_to_ticks(500, 5000);
    now_ticks = 7;
    read_mouse_early();
    EXPECT_EQ(now_ticks, 7u) << "no button, no clock read";
    hold_buttons(1);
    read_mouse_early();
    EXPECT_EQ(now_ticks, 500u);
}

TEST_F(FrameInput, ShapesButtonOneShowsTheChoiceAtOnceOnlyWhenDirect) {
    for (int n = 0; n < 6; ++n) tag_palette(show_palettes[n], n + 1);
    tag_palette(render_palette, 9);
    // Tag 0 matches none of the source palettes, so any copy into the working palette would show.
    tag_palette(working_palette, 0);
    hold_buttons(1);

    palette_direct = 1;
    palette_choice = 5;  // steps to 6: the render palette
    read_mouse_shapes();
    uint8_t colour_1[3];
    machine::display::read_dac(1, 1, colour_1);
    EXPECT_EQ(colour_1[0], render_palette[0].red >> 10) << "colour 1 takes entry 0";
    EXPECT_EQ(working_palette[0].red, 0) << "the working palette is left alone";

    // Without the direct flag the choice steps from 1 to 2 and the palette lands in
    // working_palette, with red 3 << 10 = 3072.
    palette_direct = 0;
    palette_choice = 1;
    read_mouse_shapes();
    EXPECT_EQ(working_palette[0].red, show_palettes[2][0].red);
}

struct DebounceCase {
    const char* name;
    void (*handler)();
    int32_t* toggled;
    uint32_t* accepted_ticks;
    int32_t start;          // value before the first press
    int32_t first, second;  // values after the first and the second accepted press
};

TEST_F(FrameInput, ButtonTwoIsAcceptedOnlyMoreThanTwentyTicksAfterTheLast) {
    // The early effect starts at 7, a value neither press produces, so both the change to 1 and
    // the one to 2 are visible.
    const DebounceCase cases[] = {
        {"early effect", read_mouse_early, &palette_effect, &effect_toggle_ticks, 7, 1, 2},
        {"pan direction", read_mouse_pan, &pan_backward, &pan_backward_ticks, 0, 1, 0},
    };
    uint32_t base = 0;
    for (const DebounceCase& c : cases) {
        *c.toggled = c.start;
        *c.accepted_ticks = base;
        hold_buttons(2);

        advance_clock_to_ticks(base + 20, 5000);
        c.handler();
        EXPECT_EQ(*c.toggled, c.start) << c.name << ": 20 ticks are not enough";
        advance_clock_to_ticks(base + 21, 5000);
        c.handler();
        EXPECT_EQ(*c.toggled, c.first) << c.name;
        EXPECT_EQ(*c.accepted_ticks, base + 21) << c.name;

        // Tick base + 41 is exactly 20 after the press accepted at base + 21. The refused call
        // must not restart the wait, or base + 42 would be refused too.
        advance_clock_to_ticks(base + 41, 5000);
        c.handler();
        EXPECT_EQ(*c.toggled, c.first) << c.name << ": held, but too soon";
        advance_clock_to_ticks(base + 42, 5000);
        c.handler();
        EXPECT_EQ(*c.toggled, c.second) << c.name;

        // The virtual clock never runs backwards, so each case needs a base later than the last
        // tick used, base + 42.
        base += 100;
    }
}

TEST_F(FrameInput, ButtonTwoDoesNothingInTheShapePhases) {
    // 300 ticks are far beyond the 20-tick wait, so the debounce cannot be what keeps the effect
    // unchanged.
    advance_clock_to_ticks(300);
    hold_buttons(2);
    palette_effect = 1;
    read_mouse_shapes();
    EXPECT_EQ(palette_effect, 1);
    EXPECT_EQ(effect_toggle_ticks, 0u);
}

TEST_F(FrameInput, PanPaletteNeverRepeatsAndIsCopiedWhole) {
    for (int n = 0; n < 4; ++n) tag_palette(pan_palettes[n], n + 1);
    hold_buttons(1);
    bool seen[4] = {};
    for (int frame = 0; frame < 100; ++frame) {
        int32_t before = pan_palette_choice;
        read_mouse_pan();
        // The range checks are ASSERTs because the choice indexes pan_palettes and seen just
        // below.
        ASSERT_GE(pan_palette_choice, 0);
        ASSERT_LE(pan_palette_choice, 3);
        ASSERT_NE(pan_palette_choice, before) << "frame " << frame;
        ASSERT_EQ(std::memcmp(output_palette, pan_palettes[pan_palette_choice], sizeof output_palette), 0);
        seen[pan_palette_choice] = true;
    }
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(seen[n]) << "pan palette " << n << " never drawn";
}

TEST_F(FrameInput, ReadKeyGivesCharactersExtendedKeysAndNone) {
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(last_key, 0);

    machine::console::push_key('A');
    machine::console::push_extended_key(72);  // cursor up
    machine::console::push_key(27);
    EXPECT_EQ(read_key(), 'A');
    // The high bit marks an extended key: 72 | 0x80 = 200, while a plain 72 would be the letter H.
    EXPECT_EQ(read_key(), 72 | 0x80);
    EXPECT_EQ(last_key, 72 | 0x80);
    EXPECT_EQ(read_key(), 27);
    EXPECT_EQ(read_key(), 0);

    // A zero byte whose scan code never comes.
    machine::console::push_key(0);
    // An incomplete extended key reads as no key.
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(last_key, 0);
}

}  // namespace
