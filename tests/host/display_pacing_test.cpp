// The display's pacing: completed frames wait for the next refresh boundary (at most one
// frame a boundary), DAC writes cost 3 us a colour, palette-only changes are presented at
// the refresh rate, and MODE13_REFRESH=0 presents every frame at once.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "devices/display.h"
#include "dos/clock.h"
#include "host/presentation.h"
#include "host_test_support.h"
#include "machine.h"

namespace {

namespace display = machine::display;
namespace clock = machine::clock;

class DisplayPacing : public ::testing::Test {
protected:
    void start(const std::string& settings_lines) {
        host_test::start_machine_with(settings_lines);
        hook = machine::host::add_frame_hook([this](const machine::host::PresentedFrame& f) {
            moments.push_back(clock::now_us());
            numbers.push_back(f.number);
            shown_dacs.emplace_back(f.dac, f.dac + 768);
        });
    }
    void TearDown() override {
        machine::host::remove_frame_hook(hook);
        machine::stop_machine();
    }
    // Which refresh interval a moment falls in, at this rate.
    static int64_t interval_of(uint64_t moment, double hz) {
        return static_cast<int64_t>(std::floor(moment * hz / 1e6));
    }
    // A moment is a refresh boundary when it lies within a microsecond of k / hz seconds.
    static bool on_boundary(uint64_t moment, double hz) {
        double k = std::round(moment * hz / 1e6);
        return std::fabs(moment - k * 1e6 / hz) < 1.0;
    }

    int hook = 0;
    std::vector<uint64_t> moments;
    std::vector<uint64_t> numbers;
    std::vector<std::vector<uint8_t>> shown_dacs;
};

TEST_F(DisplayPacing, CompletedFramesPresentAtSuccessiveBoundaries) {
    for (double hz : {70.086, 60.0, 35.0}) {
        moments.clear();
        start("MODE13_REFRESH=" + std::to_string(hz));
        for (int i = 0; i < 50; ++i) {
            // Work of varying length between frames, sometimes longer than a refresh.
            clock::charge_us(static_cast<uint64_t>((i * 7919) % 40000));
            uint64_t before = clock::now_us();
            display::complete_frame();
            ASSERT_EQ(moments.size(), static_cast<size_t>(i + 1));
            uint64_t shown = moments.back();
            EXPECT_EQ(clock::now_us(), shown) << "the wait is the display's";
            EXPECT_TRUE(on_boundary(shown, hz)) << shown;
            EXPECT_GT(shown, before);
            EXPECT_LE(shown - before, static_cast<uint64_t>(1e6 / hz) + 1) << "the next boundary, not a later one";
            if (i > 0) {
                EXPECT_GT(interval_of(shown, hz), interval_of(moments[i - 1], hz));
            }
        }
        EXPECT_EQ(display::presented_frames(), 50u);
        machine::host::remove_frame_hook(hook);
    }
}

TEST_F(DisplayPacing, DacWritesCostThreeMicrosecondsAColour) {
    start("");
    uint8_t colours[256 * 3] = {};
    for (int count : {1, 16, 209, 256}) {
        uint64_t before = clock::now_us();
        display::write_dac(0, count, colours);
        EXPECT_EQ(clock::now_us() - before, 3u * count) << count;
    }
    // A range running past colour 255 writes, and costs, only the colours that exist.
    uint64_t before = clock::now_us();
    display::write_dac(250, 10, colours);
    EXPECT_EQ(clock::now_us() - before, 3u * 6);
}

TEST_F(DisplayPacing, PaletteOnlyChangesPresentOnceARefresh) {
    // Unpaced frames still show palette-only changes at the VGA refresh.
    const std::pair<const char*, double> rates[] = {
        {"", 70.086}, {"MODE13_REFRESH=35", 35.0}, {"MODE13_REFRESH=0", 70.086}};
    for (auto [lines, hz] : rates) {
        moments.clear();
        start(lines);
        uint8_t colour[3] = {63, 0, 0};
        // A fade of one second of display time: colour writes back to back.
        while (clock::now_us() < 1000000) display::write_dac(255, 1, colour);
        std::set<int64_t> intervals;
        for (uint64_t m : moments)
            EXPECT_TRUE(intervals.insert(interval_of(m, hz)).second) << lines << " twice in one refresh";
        EXPECT_EQ(static_cast<int64_t>(moments.size()),
                  interval_of(clock::now_us(), hz) - interval_of(moments.front(), hz) + 1)
            << lines << " every refresh shows the change";
        machine::host::remove_frame_hook(hook);
    }
}

TEST_F(DisplayPacing, APaletteWrittenBeforeABusyWaitIsShownAtTheNextRefresh) {
    start("");
    uint8_t black[3] = {0, 0, 0}, white[3] = {63, 63, 63};
    display::write_dac(9, 1, black);
    display::write_dac(9, 1, white);  // within the same refresh: not shown yet
    ASSERT_EQ(moments.size(), 1u);
    // The show waits on the clock alone, as in its pre-roll.
    while (clock::read_ticks() < 20) {
    }
    ASSERT_EQ(moments.size(), 2u) << "shown once, not at every refresh";
    EXPECT_EQ(interval_of(moments[1], 70.086), interval_of(moments[0], 70.086) + 1);
    EXPECT_EQ(shown_dacs[1][9 * 3], 63);
}

TEST_F(DisplayPacing, UnpacedFramesPresentAtOnce) {
    start("MODE13_REFRESH=0");
    uint64_t before = clock::now_us();
    for (int i = 0; i < 100; ++i) display::complete_frame();
    EXPECT_EQ(clock::now_us(), before);
    EXPECT_EQ(display::presented_frames(), 100u);
    ASSERT_EQ(numbers.size(), 100u);
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1);
}

TEST_F(DisplayPacing, AFrameAfterAPaletteShowingWaitsForTheNextRefresh) {
    start("");
    uint8_t colour[3] = {1, 2, 3};
    display::write_dac(7, 1, colour);
    ASSERT_EQ(moments.size(), 1u);
    display::complete_frame();
    ASSERT_EQ(moments.size(), 2u);
    EXPECT_EQ(interval_of(moments[1], 70.086), interval_of(moments[0], 70.086) + 1);
    uint8_t back[3];
    display::read_dac(7, 1, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), std::vector<uint8_t>(colour, colour + 3));
}

}  // namespace
