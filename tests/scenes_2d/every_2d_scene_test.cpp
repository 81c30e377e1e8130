// What every 2D scene shares: Escape ends a frame before anything is drawn, any palette step
// runs or the mouse handler is called; a frame without it runs the scene's palette steps and
// completes one display frame; and at the pointer's extremes, frame after frame, the angles
// stay where the table indices they make lie inside the 432 entries.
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

struct SceneCase {
    const char* name;
    void (*frame)();
    int palette_steps;      // run_palette_effect calls in a frame
    bool clock_before_key;  // the early scenes read the clock before the key
};

void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.name; }

const SceneCase every_scene[] = {
    {"intro_bars", intro_bars_frame, 0, true},      {"rotating_stars", rotating_stars_frame, 3, true},
    {"wave_lines", wave_lines_frame, 3, true},      {"orbiting_discs", orbiting_discs_frame, 3, true},
    {"quadrant_pan", quadrant_pan_frame, 3, false},
};

// Every 2D scene's own state, to see that a frame left it alone.
std::vector<double> scene_state() {
    return {double(bar_pattern), star_radius_even,    star_radius_odd,    double(star_turn),   double(pulse_count),
            pulse_step_even,     pulse_step_odd,      wave_amplitude,     wave_amplitude_step, double(wave_step_count),
            double(wave_phase),  double(wave_offset), double(disc_angle), disc_orbit_radius,   double(pan_angle),
            double(pan_x),       double(pan_y),       double(anim_frame), double(anim_falling)};
}

std::vector<uint8_t> dac_colours() {
    std::vector<uint8_t> colours(256 * 3);
    machine::display::read_dac(0, 256, colours.data());
    return colours;
}

std::vector<uint8_t> display_memory() {
    const uint8_t* memory = machine::display::memory();
    return std::vector<uint8_t>(memory, memory + screen_width * screen_height);
}

// Entry k of a palette whose entries all differ in their displayed bits.
PaletteEntry marked_entry(int k) { return {uint16_t(k << 8), uint16_t((255 - k) << 8), uint16_t((k * 5 % 256) << 8)}; }

class EveryScene : public Scene2dTest, public ::testing::WithParamInterface<SceneCase> {
protected:
    void SetUp() override {
        Scene2dTest::SetUp();
        for (WholeFile& slot : intro_pictures) slot = hold_file(pcx_file(40, 30, background_value));
        for (WholeFile& slot : animation_bank_a) slot = hold_file(pcx_file(40, 30, background_value));
        for (int k = 0; k < 256; ++k) output_palette[k] = marked_entry(k);
        for (int n = 0; n < 4; ++n)
            for (int k = 0; k < 256; ++k) pan_palettes[n][k] = marked_entry((k + 40 * n) % 256);
        // Rotates output_palette by one entry and writes all 256 colours at every step.
        palette_effect = 4;
        bar_half_height = 20;
        column_half_width = 32;
        bars_time_base = 0;
        show_start_ticks = 0;
    }
};

TEST_P(EveryScene, EscapeDrawsNothingAndRunsNoPaletteStepAndNoHandler) {
    const SceneCase& c = GetParam();
    // A frame that went on would draw the phase's first picture, step the palette choice
    // for button 1, take the spin from the pointer and draw from the generator.
    phase_first_frame = 1;
    machine::pointer::host_place(0, 100, 1);
    spin_speed = 1.25f;
    now_ticks = 4444;
    fill_offscreen([](int x, int y) { return uint8_t(x ^ y); });
    std::memset(machine::display::memory(), 77, screen_width * screen_height);
    seed_random(99);
    PredictedRandom predicted(99);
    std::vector<double> state = scene_state();
    std::vector<uint8_t> offscreen(offscreen_bitmap->pixels, offscreen_bitmap->pixels + screen_width * screen_height);
    std::vector<uint8_t> screen = display_memory();
    std::vector<uint8_t> colours = dac_colours();
    uint64_t frames = machine::display::presented_frames();
    uint32_t tick = advance_to_next_tick();

    machine::console::push_key(27);
    c.frame();

    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(machine::display::presented_frames(), frames) << "no display frame";
    EXPECT_EQ(dac_colours(), colours) << "no palette write";
    for (int k = 0; k < 256; ++k) ASSERT_EQ(output_palette[k].red, marked_entry(k).red) << "no palette step";
    EXPECT_TRUE(display_memory() == screen) << "the screen is as it was";
    EXPECT_TRUE(std::equal(offscreen.begin(), offscreen.end(), offscreen_bitmap->pixels)) << "nothing composed";
    EXPECT_EQ(scene_state(), state);
    EXPECT_EQ(phase_first_frame, 1);
    EXPECT_EQ(spin_speed, 1.25f) << "the mouse handler did not run";
    EXPECT_EQ(palette_choice, 0);
    EXPECT_EQ(pan_palette_choice, 0);
    EXPECT_EQ(next_random(), predicted.next()) << "no random draw";
    EXPECT_EQ(now_ticks, c.clock_before_key ? tick : 4444u);
}

TEST_P(EveryScene, FrameWithoutEscapeRunsItsPaletteStepsAndIsShown) {
    const SceneCase& c = GetParam();
    std::vector<uint8_t> colours = dac_colours();
    uint64_t frames = machine::display::presented_frames();
    c.frame();
    EXPECT_EQ(quit_requested, 0);
    EXPECT_GT(machine::display::presented_frames(), frames);
    // Each step of effect 4 moves every entry down by one.
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(output_palette[k].red, marked_entry((k + c.palette_steps) % 256).red) << "entry " << k;
    EXPECT_EQ(dac_colours() != colours, c.palette_steps > 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryScene, ::testing::ValuesIn(every_scene),
                         [](const auto& info) { return std::string(info.param.name); });

// The table indices a frame makes, each asserted inside the 432 entries; the largest seen.
class TableIndices : public Scene2dTest {
protected:
    int largest = 0;
    void index_used(int j, const char* what) {
        ASSERT_GE(j, 0) << what;
        ASSERT_LT(j, 432) << what;
        largest = std::max(largest, j);
    }
};

TEST_F(TableIndices, StarsAtThePointersExtremesReachStep396AtMost) {
    approach_active = 1;
    deform_active = 1;
    for (int x : {0, 319}) {
        place_pointer(x);
        for (int frame = 0; frame < 200; ++frame) {
            rotating_stars_frame();
            ASSERT_GE(star_turn, 0);
            ASSERT_LE(star_turn, 71);
            for (int i = 0; i < 10; ++i) {
                index_used(36 * i + star_turn, "with the turn");
                index_used(36 * (i + 2) - star_turn, "against the turn");
            }
        }
    }
    EXPECT_LE(largest, 396);
    EXPECT_GE(largest, 390);
}

TEST_F(TableIndices, WavesAtThePointersExtremesReachStep360AtMost) {
    for (int x : {0, 319}) {
        place_pointer(x);
        for (int frame = 0; frame < 200; ++frame) {
            wave_lines_frame();
            ASSERT_GE(wave_phase, 0);
            ASSERT_LE(wave_phase, 360);
            for (int i = 0; i <= 20; ++i) {
                int j = 18 * i + wave_phase;
                if (j > 360) j -= 360;
                if (j < 0) j += 360;
                index_used(j, "wave point");
            }
        }
    }
    EXPECT_EQ(largest, 360);
}

TEST_F(TableIndices, DiscsAtThePointersExtremesReachStep360AtMost) {
    for (int x : {0, 319}) {
        place_pointer(x);
        for (int frame = 0; frame < 200; ++frame) {
            orbiting_discs_frame();
            int angle = disc_angle;
            for (int k = 0; k < 3; ++k) {
                index_used(angle, "disc angle");
                angle += 120;
                if (angle > 360) angle -= 360;
            }
        }
    }
    EXPECT_LE(largest, 360);
}

// A turn or angle far outside its table, which a single add or subtract of a whole turn
// would leave outside (as a pointer reading far off the screen once made it), comes back
// into the table in one frame.
TEST_F(TableIndices, ATurnFarOutsideItsTableComesBackIntoItInOneFrame) {
    struct Case {
        const char* name;
        int32_t* turn;
        int32_t value;
        void (*frame)();
        int32_t most;  // the largest the turn may be
    };
    approach_active = 1;
    const Case cases[] = {
        {"stars -1358", &star_turn, -1358, rotating_stars_frame, 71},
        {"stars 5000", &star_turn, 5000, rotating_stars_frame, 71},
        {"waves -4075", &wave_phase, -4075, wave_lines_frame, 360},
        {"waves 40000", &wave_phase, 40000, wave_lines_frame, 360},
        {"discs -2037", &disc_angle, -2037, orbiting_discs_frame, 360},
        {"discs 100000", &disc_angle, 100000, orbiting_discs_frame, 360},
    };
    for (int x : {0, 319}) {
        place_pointer(x);
        for (const Case& c : cases) {
            *c.turn = c.value;
            c.frame();
            EXPECT_GE(*c.turn, 0) << c.name << ", pointer x " << x;
            EXPECT_LE(*c.turn, c.most) << c.name << ", pointer x " << x;
        }
    }
}

TEST_F(TableIndices, PanTurningEitherWayStaysWithin1To360) {
    for (int backward : {0, 1}) {
        pan_backward = backward;
        for (int frame = 0; frame < 100; ++frame) {
            quadrant_pan_frame();
            ASSERT_GE(pan_angle, 1);
            index_used(pan_angle, "pan angle");
        }
    }
    EXPECT_EQ(largest, 360);
}

}  // namespace
