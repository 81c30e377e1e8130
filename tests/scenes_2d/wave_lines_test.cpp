// Wave lines: four 41-point polylines swept with the 1 x 10 pen in invert mode, placed by
// the port origin; straight at amplitude 0, crossing at the drift of 48, clipped at the
// bottom and at x = 320; and the swing, drift and travel of the wave between frames.
#include <algorithm>

#include "display/surfaces.h"
#include "expected_figures.h"
#include "scene_2d_fixture.h"
#include "scenes/scenes.h"
#include "show/frame_input.h"
#include "show/show_state.h"

namespace {

constexpr int pen_height = 10;

// The y values of the 41 points for this amplitude and phase: point i (0..20) at table step
// 18 i + phase (wrapped into 0..360), truncated; points 21..40 repeat points 1..20.
std::vector<int> wave_heights(float amplitude, int phase) {
    std::vector<int> heights(41);
    for (int i = 0; i <= 20; ++i) {
        int j = 18 * i + phase;
        if (j > 360) j -= 360;
        if (j < 0) j += 360;
        int y = int(amplitude * table_sine(j));
        heights[size_t(i)] = y;
        heights[size_t(i + 20)] = y;
    }
    return heights;
}

// The centre lines of the four lines for a drift: the upper two move down, the lower two up.
std::vector<int> centre_lines(int offset) { return {25 + offset, 75 + offset, 125 - offset, 175 - offset}; }

ExpectedPicture lines_over_background(float amplitude, int phase, int offset) {
    std::vector<int> heights = wave_heights(amplitude, phase);
    std::vector<Figure> lines;
    for (int centre : centre_lines(offset)) {
        std::vector<Vertex> points;
        for (int k = 0; k <= 40; ++k) points.push_back(Vertex{8.0 * k, double(heights[size_t(k)] + centre)});
        lines.push_back(pen_polyline(points, pen_height));
    }
    ExpectedPicture expected = background_picture();
    invert_where_odd(expected, lines);
    return expected;
}

class WaveLines : public Scene2dTest {
protected:
    // Sets the state so that this frame's amplitude, phase and drift are the given ones
    // (with the pointer at the middle the phase does not travel).
    static void state_for_frame(float amplitude, int phase, int offset_before, int drift) {
        wave_step_count = 0;
        wave_amplitude_step = -5.0f;
        wave_amplitude = amplitude + 5.0f;
        wave_phase = phase;
        wave_offset = offset_before;
        wave_drift = drift;
    }
};

struct StraightCase {
    int offset_before, drift, offset;
};

TEST_F(WaveLines, AmplitudeZeroDrawsStraightBandsThatCancelWhereTheyCross) {
    const StraightCase cases[] = {{0, 0, 0}, {44, 1, 48}, {96, 1, 0}, {92, 1, 96}, {24, 0, 24}, {8, 1, 12}};
    for (const StraightCase& c : cases) {
        state_for_frame(0.0f, 130, c.offset_before, c.drift);
        wave_lines_frame();
        ASSERT_EQ(wave_amplitude, 0.0f);
        ASSERT_EQ(wave_offset, c.offset);

        // Each line inverts rows [centre, centre + 10) across the whole width; a row under
        // two lines is inverted twice and shows plain. The last point, at x = 320, lies past
        // the port: a pen there that was not clipped would land on column 0 of the next row.
        ExpectedPicture expected = picture_of([&](int x, int y) {
            int covering = 0;
            for (int centre : centre_lines(c.offset)) covering += y >= centre && y < centre + pen_height;
            return covering % 2 ? inverted(background_value(x, y)) : background_value(x, y);
        });
        EXPECT_TRUE(display_shows(expected)) << "drift " << c.offset;
    }
}

TEST_F(WaveLines, DriftOf48PutsTheLinesOn73And77And123And127) {
    state_for_frame(0.0f, 0, 44, 1);
    wave_lines_frame();
    ASSERT_EQ(wave_offset, 48);
    for (int x : {0, 100, 319}) {
        // Line 1 from 73 and line 3 from 77: 73..76 inverted, 77..82 under both, 83..86.
        EXPECT_EQ(shown(x, 72), background_value(x, 72)) << x;
        EXPECT_EQ(shown(x, 73), inverted(background_value(x, 73))) << x;
        EXPECT_EQ(shown(x, 77), background_value(x, 77)) << x;
        EXPECT_EQ(shown(x, 82), background_value(x, 82)) << x;
        EXPECT_EQ(shown(x, 83), inverted(background_value(x, 83))) << x;
        EXPECT_EQ(shown(x, 86), inverted(background_value(x, 86))) << x;
        EXPECT_EQ(shown(x, 87), background_value(x, 87)) << x;
        // Line 4 from 127 and line 2 from 123.
        EXPECT_EQ(shown(x, 123), inverted(background_value(x, 123))) << x;
        EXPECT_EQ(shown(x, 127), background_value(x, 127)) << x;
        EXPECT_EQ(shown(x, 133), inverted(background_value(x, 133))) << x;
        EXPECT_EQ(shown(x, 137), background_value(x, 137)) << x;
    }
}

struct WaveCase {
    const char* name;
    float amplitude;
    int phase, offset;
};

class WavePictures : public WaveLines, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(WavePictures, FourSweptLinesInvertOncePerLine) {
    const WaveCase& c = GetParam();
    state_for_frame(c.amplitude, c.phase, c.offset, 0);
    wave_lines_frame();
    ASSERT_EQ(wave_amplitude, c.amplitude);
    for (int k = 0; k <= 40; ++k) ASSERT_EQ(point_list_b[k].x, 8 * k) << "the scene writes only the y values";
    ExpectedPicture expected = lines_over_background(c.amplitude, c.phase, c.offset);
    EXPECT_LT(expected.dont_care_count(), 8000);
    EXPECT_TRUE(display_shows(expected));
}

// A phase of 360 is used as it is; the full amplitude at drift 0 takes the lowest line's pen
// past y = 200, where it is clipped.
INSTANTIATE_TEST_SUITE_P(Shapes, WavePictures,
                         ::testing::Values(WaveCase{"full_amplitude", 25.0f, 0, 0},
                                           WaveCase{"flipped_at_phase_360", -25.0f, 360, 0},
                                           WaveCase{"crossing", -15.0f, 77, 48},
                                           WaveCase{"drifted_far", 10.0f, 123, 96}, WaveCase{"small", 5.0f, 250, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveLines, LowestLineReachesPastTheBottomAndIsClipped) {
    state_for_frame(25.0f, 0, 0, 0);
    wave_lines_frame();
    std::vector<int> heights = wave_heights(25.0f, 0);
    int lowest = *std::max_element(heights.begin(), heights.end());
    ASSERT_GE(175 + lowest + pen_height - 1, 205) << "the pen reaches about y = 208";
    // Under the lowest point the pen's rows down to the last row of the port are inverted.
    int k = int(std::max_element(heights.begin(), heights.end()) - heights.begin());
    for (int y = 175 + lowest; y < 200; ++y) EXPECT_EQ(shown(8 * k, y), inverted(background_value(8 * k, y))) << y;
}

TEST_F(WaveLines, AmplitudeSwingsAsATriangleWaveFromItsLoadValues) {
    std::vector<float> expected = {20,  15,  10, 5, 0, -5, -10, -15, -20, -25, -20,
                                   -15, -10, -5, 0, 5, 10, 15,  20,  25,  20};
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        wave_lines_frame();
        ASSERT_EQ(wave_amplitude, expected[frame]) << "frame " << frame + 1;
    }
}

TEST_F(WaveLines, FirstFrameResetsOnlyTheAmplitude) {
    wave_amplitude = -7.0f;
    wave_step_count = 3;
    wave_amplitude_step = 5.0f;
    wave_phase = 40;
    wave_offset = 12;
    phase_first_frame = 1;
    wave_lines_frame();
    EXPECT_EQ(phase_first_frame, 0);
    EXPECT_EQ(wave_amplitude, 30.0f) << "25, then this frame's step";
    EXPECT_EQ(wave_step_count, 4);
    EXPECT_EQ(wave_amplitude_step, 5.0f);
    EXPECT_EQ(wave_phase, 40);
    EXPECT_EQ(wave_offset, 12);
}

TEST_F(WaveLines, DriftStepsByFourAndReturnsToZeroInsteadOf100) {
    wave_drift = 1;
    for (int frame = 1; frame <= 30; ++frame) {
        wave_lines_frame();
        ASSERT_EQ(wave_offset, (4 * frame) % 100) << frame;
    }
    wave_drift = 0;
    wave_lines_frame();
    EXPECT_EQ(wave_offset, 20) << "without drift the lines stay where they are";
}

struct TravelCase {
    int pointer_x;
    int before, after;
};

TEST_F(WaveLines, PhaseTravelsByTheTruncatedSpinAndKeeps360) {
    const TravelCase cases[] = {
        {80, 350, 360},                    // spin 10: 360 is not wrapped
        {80, 351, 1},                      // 361 is
        {240, 5, 355},                     // spin -10
        {240, 10, 0},    {0, 345, 5},      // spin 20
        {319, 10, 351},                    // spin -19.875 truncates to -19
        {153, 100, 100},                   // spin 0.875: the waves stand still
        {167, 100, 100}, {152, 100, 101},  // spin 1.0
    };
    for (const TravelCase& c : cases) {
        place_pointer(c.pointer_x);
        wave_phase = c.before;
        wave_lines_frame();
        EXPECT_EQ(wave_phase, c.after) << "pointer x " << c.pointer_x << ", from " << c.before;
    }
}

}  // namespace
