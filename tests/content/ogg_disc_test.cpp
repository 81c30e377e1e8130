// The disc image with Ogg Vorbis tracks (the web page's): read by the machine's own disc
// reader, it has the raw image's table of contents to the sector, and its samples are the
// raw image's within what a lossy codec changes; a file that cannot be written is named.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cue_writer.h"
#include "dos/disc_image.h"
#include "ogg_disc.h"
#include "temp_folder.h"

using namespace content;

namespace {

// Tracks that end inside a sector (so the padding matters) and carry a chord that changes.
std::vector<AudioTrack> sample_tracks() {
    std::vector<AudioTrack> tracks;
    for (double seconds : {0.4, 1.013, 3.3}) {
        AudioTrack track;
        size_t frames = size_t(seconds * sample_rate);
        for (size_t i = 0; i < frames; ++i) {
            double t = double(i) / sample_rate;
            double left = 0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * (330 + 40 * t) * t);
            double right = 0.3 * std::sin(2 * M_PI * 277 * t) + 0.1 * std::sin(2 * M_PI * 880 * t);
            track.samples.push_back(int16_t(left * 32767));
            track.samples.push_back(int16_t(right * 32767));
        }
        tracks.push_back(track);
    }
    return tracks;
}

std::unique_ptr<machine::disc::Disc> load(const std::string& sheet) {
    std::string reason;
    auto disc = machine::disc::load_disc(sheet, &reason);
    EXPECT_TRUE(disc) << sheet << ": " << reason;
    return disc;
}

}  // namespace

TEST(OggDisc, HasTheRawImagesTableOfContentsAndItsSound) {
    TempFolder raw_folder("raw-disc"), ogg_folder("ogg-disc");
    const std::vector<AudioTrack> tracks = sample_tracks();
    ASSERT_TRUE(write_disc_image(raw_folder.path().string(), "disc.cue", "disc.bin", tracks));
    std::string failed;
    ASSERT_TRUE(write_ogg_disc(ogg_folder.path().string(), "disc.cue", "disc", tracks, ogg_disc_quality, &failed))
        << failed;
    auto raw = load(raw_folder.file("disc.cue"));
    auto ogg = load(ogg_folder.file("disc.cue"));
    ASSERT_TRUE(raw && ogg);

    ASSERT_EQ(ogg->tracks.size(), raw->tracks.size());
    EXPECT_EQ(ogg->lead_out, raw->lead_out);
    for (size_t i = 0; i < raw->tracks.size(); ++i) {
        EXPECT_EQ(ogg->tracks[i].number, raw->tracks[i].number) << "track " << i + 1;
        EXPECT_EQ(ogg->tracks[i].start, raw->tracks[i].start) << "track " << i + 1;
        EXPECT_EQ(ogg->tracks[i].first, raw->tracks[i].first) << "track " << i + 1;
        EXPECT_EQ(ogg->tracks[i].control_adr, raw->tracks[i].control_adr) << "track " << i + 1;
    }

    // The whole disc read as the drive reads it, a chunk at a time: the error against the raw
    // image stays far below the music in each track, and the padding stays silent.
    const size_t frames = size_t(raw->lead_out) * frames_per_sector;
    std::vector<int16_t> expected(frames * 2), decoded(frames * 2);
    for (size_t at = 0; at < frames; at += 1024) {
        size_t n = std::min<size_t>(1024, frames - at);
        raw->read_frames(at, expected.data() + at * 2, n);
        ogg->read_frames(at, decoded.data() + at * 2, n);
    }
    for (size_t t = 0; t < raw->tracks.size(); ++t) {
        size_t from = size_t(raw->tracks[t].start) * frames_per_sector;
        size_t music_end = from + tracks[t].samples.size() / 2;
        double signal = 0, error = 0;
        for (size_t i = from * 2; i < music_end * 2; ++i) {
            signal += double(expected[i]) * expected[i];
            error += double(decoded[i] - expected[i]) * (decoded[i] - expected[i]);
        }
        double snr_db = 10 * std::log10(signal / std::max(error, 1.0));
        EXPECT_GT(snr_db, 20.0) << "track " << t + 1;
        size_t track_end = t + 1 < raw->tracks.size() ? size_t(raw->tracks[t + 1].start) * frames_per_sector : frames;
        int loudest_padding = 0;
        for (size_t i = music_end * 2 + 2 * 256; i < track_end * 2; ++i)
            loudest_padding = std::max(loudest_padding, std::abs(int(decoded[i])));
        EXPECT_LT(loudest_padding, 300) << "track " << t + 1;
    }
}

TEST(OggDisc, AFileThatCannotBeWrittenIsNamed) {
    TempFolder folder("ogg-disc");
    std::string missing = folder.file("not-there");
    std::string failed;
    EXPECT_FALSE(write_ogg_disc(missing, "disc.cue", "disc", sample_tracks(), ogg_disc_quality, &failed));
    EXPECT_EQ(failed, missing + "/disc-01.ogg");
}
