// The disc image: libcue reads the CUE sheet with the track starts the generator laid out,
// the BINARY file holds exactly those sectors, and track 3 is long enough and never silent.
#include <gtest/gtest.h>
#include <libcue.h>

#include <algorithm>
#include <cmath>

#include "catalogue.h"
#include "content_test_support.h"
#include "music/score.h"
#include "show/phase_marks.h"

using namespace content;
using namespace content_test;

namespace {

int sectors_for(double seconds) { return int(std::ceil(seconds * sample_rate / frames_per_sector)); }

class DiscImage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(generated_folder().empty()) << "the build has not generated the content"; }
};

TEST_F(DiscImage, LibcueReadsTheTrackStartsMeant) {
    std::vector<uint8_t> sheet = read_bytes(generated_folder() + "/" + disc_cue_name);
    ASSERT_FALSE(sheet.empty());
    std::string text(sheet.begin(), sheet.end());
    Cd* cd = cue_parse_string(text.c_str());
    ASSERT_NE(cd, nullptr);
    std::vector<double> seconds = disc_track_seconds();
    ASSERT_GE(seconds.size(), 3u);
    ASSERT_EQ(cd_get_ntrack(cd), int(seconds.size()));
    long expected_start = 0;
    for (int i = 1; i <= cd_get_ntrack(cd); ++i) {
        Track* track = cd_get_track(cd, i);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track_get_mode(track), MODE_AUDIO) << "track " << i;
        EXPECT_STREQ(track_get_filename(track), disc_binary_name) << "track " << i;
        EXPECT_EQ(track_get_start(track), expected_start) << "track " << i;
        expected_start += sectors_for(seconds[i - 1]);
    }
    cd_delete(cd);
    std::vector<uint8_t> binary = read_bytes(generated_folder() + "/" + disc_binary_name);
    EXPECT_EQ(binary.size(), size_t(expected_start) * sector_bytes);
}

TEST_F(DiscImage, TrackThreeIsLongAndNeverSilent) {
    std::vector<double> seconds = disc_track_seconds();
    ASSERT_GE(seconds[2], 330.0);
    std::vector<uint8_t> binary = read_bytes(generated_folder() + "/" + disc_binary_name);
    const size_t start = size_t(sectors_for(seconds[0]) + sectors_for(seconds[1])) * sector_bytes;
    ASSERT_GE(binary.size(), start + size_t(330 * sample_rate) * 4);
    auto sample = [&](size_t frame, int channel) {
        size_t at = start + frame * 4 + size_t(channel) * 2;
        return int16_t(uint16_t(binary[at] | (binary[at + 1] << 8))) / 32768.0;
    };
    // Every ten seconds up to the show's final fade carries sound, and the whole is loud.
    const size_t window = size_t(10 * sample_rate);
    const double fade = music::mark_seconds(int(phase_marks[33]));
    double total = 0;
    size_t count = 0;
    for (size_t w = 0; (w + 1) * window <= size_t(fade * sample_rate); ++w) {
        double sum = 0;
        for (size_t f = w * window; f < (w + 1) * window; ++f)
            sum += sample(f, 0) * sample(f, 0) + sample(f, 1) * sample(f, 1);
        double rms = std::sqrt(sum / (2.0 * window));
        EXPECT_GT(rms, 0.01) << "window from " << w * 10 << " s";
        total += sum;
        count += 2 * window;
    }
    EXPECT_GT(std::sqrt(total / count), 0.08);
}

TEST(ShowMusic, SectionsChangeAtTheShowsMarks) {
    // Every timed phase boundary of the timeline's own table is a change of section of the
    // music, except one that comes less than two seconds after the timed mark before it
    // (phase 19's, 141 ticks after phase 17's): too short to be a section.
    const std::vector<int>& sections = music::section_marks();
    int checked = 0;
    uint32_t previous = 0;
    for (int phase = 1; phase <= phase_count; ++phase) {
        const uint32_t mark = phase_marks[phase];
        if (mark == open_ended) continue;
        if (mark - previous >= 200) {
            EXPECT_NE(std::find(sections.begin(), sections.end(), int(mark)), sections.end()) << "phase " << phase;
            ++checked;
        }
        previous = mark;
    }
    EXPECT_EQ(checked, 28);
    EXPECT_TRUE(std::is_sorted(sections.begin(), sections.end()));
    // The first section starts with the track, a pre-roll before the time origin.
    EXPECT_EQ(sections.front(), -int(pre_roll_ticks));
    EXPECT_DOUBLE_EQ(music::mark_seconds(0), music::origin_seconds);
    EXPECT_DOUBLE_EQ(music::origin_seconds, pre_roll_ticks / 100.0);
}

TEST(ShowMusic, TheSameScoreGivesTheSameSamples) {
    AudioTrack a = music::opening_jingle(), b = music::opening_jingle();
    ASSERT_FALSE(a.samples.empty());
    EXPECT_EQ(a.samples, b.samples);
}

}  // namespace
