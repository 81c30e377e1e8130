// Intro bars: the bar schedule at the ticks where each row appears, the rectangles as the
// schedule gives them (columns w left and h right of their centre, ending at 319 and 199
// exclusive), the fill patterns anchored to the port's corner, and the complemented intro
// picture of a sub-phase's first frame.
#include <algorithm>

#include "display/surfaces.h"
#include "kit2d/fill_patterns.h"
#include "platform/rtl.h"
#include "scene_2d_fixture.h"
#include "scenes/scenes.h"
#include "show/show_state.h"

namespace {

// The eight rows of the bar schedule: drawn once the scene's count t passes `after`.
struct ScheduleRow {
    uint32_t after;
    bool column;
    int centre;
};
constexpr ScheduleRow schedule[8] = {
    {67, false, 25}, {111, false, 75}, {155, false, 125}, {199, false, 175},
    {237, true, 40}, {278, true, 120}, {321, true, 200},  {365, true, 280},
};

// A pattern pixel: 1 bits the pen colour 255, 0 bits the background colour 0, the grid
// anchored to the port's top-left corner.
int pattern_pixel(int pattern, int x, int y) {
    return (machine::kit2d::fill_patterns[pattern][y & 7] & (0x80 >> (x & 7))) ? 255 : 0;
}

// The picture the offscreen port holds before a frame, so that a frame that draws no bar
// can be seen to keep it.
uint8_t earlier_frame(int x, int y) { return uint8_t(1 + (x + y) % 200); }

// The intro pictures: larger than their place from x = 80, so that both clip edges show.
constexpr int intro_width = 250, intro_height = 230;
uint8_t intro_picture_0(int x, int y) { return uint8_t((5 * x + 11 * y) & 0xff); }
uint8_t intro_picture_1(int x, int y) { return uint8_t((9 * x + 2 * y + 77) & 0xff); }

class IntroBars : public Scene2dTest {
protected:
    void SetUp() override {
        Scene2dTest::SetUp();
        intro_pictures[0] = hold_file(pcx_file(intro_width, intro_height, intro_picture_0));
        intro_pictures[1] = hold_file(pcx_file(intro_width, intro_height, intro_picture_1));
        show_start_ticks = 100;
    }

    // One frame whose count t = now - show_start - bars_time_base is the given value (in
    // unsigned arithmetic), with the generator seeded so that its bar pattern is `pattern`.
    void frame_at(uint32_t t, int pattern) {
        uint32_t tick = advance_to_next_tick();
        bars_time_base = tick - show_start_ticks - t;
        seed_random(seed_giving_pattern(pattern));
        intro_bars_frame();
        ASSERT_EQ(now_ticks, tick) << "the frame read the clock once, at its start";
        ASSERT_EQ(bar_pattern, pattern) << "the pattern is the frame's first random draw / 1024";
    }
};

struct ScheduleCase {
    uint32_t t;
    int half_height, half_width;
    int pattern;
    int rows_drawn;  // how many rows of the schedule the frame draws
};

void PrintTo(const ScheduleCase& c, std::ostream* out) {
    *out << "t=" << c.t << " h=" << c.half_height << " w=" << c.half_width << " pattern " << c.pattern;
}

class IntroBarsSchedule : public IntroBars, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(IntroBarsSchedule, DrawsTheRowsWhoseTickHasPassed) {
    const ScheduleCase& c = GetParam();
    bar_half_height = c.half_height;
    column_half_width = c.half_width;
    fill_offscreen(earlier_frame);
    frame_at(c.t, c.pattern);

    // Until the first bar is due the port keeps what it held; from then on it is erased and
    // the rows drawn over it. Rectangles are (x0, y0, x1, y1), x1 and y1 exclusive.
    ExpectedPicture expected = c.rows_drawn == 0 ? picture_of(earlier_frame) : picture_of([](int, int) { return 0; });
    for (int row = 0; row < c.rows_drawn; ++row) {
        const ScheduleRow& bar = schedule[row];
        int x0 = 0, y0 = bar.centre - c.half_height, x1 = 319, y1 = bar.centre + c.half_height;
        if (bar.column) x0 = bar.centre - c.half_width, y0 = 0, x1 = bar.centre + c.half_height, y1 = 199;
        for (int y = std::max(y0, 0); y < y1; ++y)
            for (int x = std::max(x0, 0); x < x1; ++x) expected.at(x, y) = pattern_pixel(c.pattern, x, y);
    }
    EXPECT_TRUE(display_shows(expected));
}

// Each threshold with the tick before and after it; the sizes of the four sub-phases; the
// patterns that show the anchoring and both plain colours; a count "below zero", which the
// unsigned comparison sees as far past every threshold.
INSTANTIATE_TEST_SUITE_P(Thresholds, IntroBarsSchedule,
                         ::testing::Values(ScheduleCase{67, 5, 8, 1, 0}, ScheduleCase{68, 5, 8, 1, 1},
                                           ScheduleCase{111, 10, 16, 1, 1}, ScheduleCase{112, 10, 16, 1, 2},
                                           ScheduleCase{155, 15, 24, 3, 2}, ScheduleCase{156, 15, 24, 3, 3},
                                           ScheduleCase{199, 20, 32, 1, 3}, ScheduleCase{200, 20, 32, 1, 4},
                                           ScheduleCase{237, 20, 32, 1, 4}, ScheduleCase{238, 5, 8, 1, 5},
                                           ScheduleCase{278, 20, 32, 24, 5}, ScheduleCase{279, 20, 32, 28, 6},
                                           ScheduleCase{321, 10, 16, 9, 6}, ScheduleCase{322, 10, 16, 31, 7},
                                           ScheduleCase{365, 20, 32, 1, 7}, ScheduleCase{366, 20, 32, 1, 8},
                                           ScheduleCase{366, 20, 32, 12, 8}, ScheduleCase{366, 5, 8, 0, 8},
                                           ScheduleCase{0xFFFFFFF0u, 20, 32, 1, 8}));

TEST_F(IntroBars, LastSubPhaseColumnCoversEightToFiftyNineAndBarsEndAt319And199) {
    bar_half_height = 20;
    column_half_width = 32;
    frame_at(366, 1);
    // The first column: 32 left of x = 40 and 20 right of it, x1 = 60 exclusive, y1 = 199.
    for (int y : {0, 100, 198}) {
        EXPECT_EQ(shown(7, y), 0) << y;
        EXPECT_EQ(shown(8, y), 255) << y;
        EXPECT_EQ(shown(59, y), 255) << y;
        EXPECT_EQ(shown(60, y), 0) << y;
    }
    EXPECT_EQ(shown(8, 199), 0) << "columns end at 199, exclusive";
    EXPECT_EQ(shown(318, 25), 255);
    EXPECT_EQ(shown(319, 25), 0) << "bars end at 319, exclusive";
    EXPECT_EQ(shown(300, 4), 0);
    EXPECT_EQ(shown(300, 5), 255) << "bar 1 from 25 - 20";
    EXPECT_EQ(shown(300, 44), 255);
    EXPECT_EQ(shown(300, 45), 0) << "to 25 + 20, exclusive";
    // The last column: 248 to 299.
    EXPECT_EQ(shown(247, 100), 0);
    EXPECT_EQ(shown(248, 100), 255);
    EXPECT_EQ(shown(299, 100), 255);
    EXPECT_EQ(shown(300, 100), 0);
}

TEST_F(IntroBars, PatternIsDrawnAfreshEveryFrame) {
    bar_half_height = 20;
    column_half_width = 32;
    seed_random(1234);
    PredictedRandom predicted(1234);
    bool seen_changed = false;
    int previous = -1;
    for (int frame = 0; frame < 40; ++frame) {
        uint32_t tick = advance_to_next_tick();
        bars_time_base = tick - show_start_ticks - 400;
        intro_bars_frame();
        int expected_pattern = predicted.next() / 1024;
        ASSERT_EQ(bar_pattern, expected_pattern) << "frame " << frame;
        ASSERT_EQ(shown(8, 100), pattern_pixel(expected_pattern, 8, 100)) << "frame " << frame;
        seen_changed = seen_changed || (previous >= 0 && previous != expected_pattern);
        previous = expected_pattern;
    }
    EXPECT_TRUE(seen_changed);
}

struct IntroPictureCase {
    int slot;           // background_slot
    int shown_picture;  // which picture shows, or -1 for none
};

void PrintTo(const IntroPictureCase& c, std::ostream* out) { *out << "background_slot " << c.slot; }

class IntroBarsPicture : public IntroBars, public ::testing::WithParamInterface<IntroPictureCase> {};

TEST_P(IntroBarsPicture, FirstFrameShowsTheSlotsPictureComplementedFromX80) {
    const IntroPictureCase& c = GetParam();
    background_slot = c.slot;
    bar_half_height = 10;
    column_half_width = 16;
    phase_first_frame = 1;
    fill_offscreen(earlier_frame);
    frame_at(20, 1);
    EXPECT_EQ(phase_first_frame, 0);

    // Erased, then the picture drawn in complement into (80, 0, 320, 199): its top-left at
    // x = 80, clipped at x = 320 and above y = 199.
    auto picture = c.shown_picture == 0 ? intro_picture_0 : intro_picture_1;
    ExpectedPicture expected = picture_of([&](int x, int y) {
        if (c.shown_picture < 0 || x < 80 || y >= 199) return 0;
        return 255 - picture(x - 80, y);
    });
    EXPECT_TRUE(display_shows(expected));

    // The picture stays up until the first bar is due, then the port is erased.
    frame_at(67, 1);
    EXPECT_TRUE(display_shows(expected));
    frame_at(68, 1);
    EXPECT_EQ(shown(200, 100), 0);
    EXPECT_EQ(shown(200, 25), 255);
}

INSTANTIATE_TEST_SUITE_P(Slots, IntroBarsPicture,
                         ::testing::Values(IntroPictureCase{0, 0}, IntroPictureCase{1, 1}, IntroPictureCase{2, -1},
                                           IntroPictureCase{-1, -1}, IntroPictureCase{1000, -1}));

TEST_F(IntroBars, SlotWithoutPictureDataDrawsNothing) {
    intro_pictures[0] = {nullptr, 0};
    std::vector<uint8_t> not_a_picture(300, 0x5A);
    intro_pictures[1] = hold_file(not_a_picture);
    for (int slot : {0, 1}) {
        background_slot = slot;
        phase_first_frame = 1;
        fill_offscreen(earlier_frame);
        frame_at(20, 1);
        EXPECT_TRUE(display_shows(picture_of([](int, int) { return 0; }))) << "slot " << slot;
    }
}

TEST_F(IntroBars, SubPhaseBegunWithoutFirstFrameShowsNoPicture) {
    background_slot = 0;
    phase_first_frame = 0;
    fill_offscreen(earlier_frame);
    frame_at(20, 1);
    EXPECT_TRUE(display_shows(picture_of(earlier_frame)));
}

}  // namespace
