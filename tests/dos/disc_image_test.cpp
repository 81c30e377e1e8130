// The disc image reader: sheets from elsewhere (with files of chosen sizes beside them),
// the sheets the suite writes, and sheets that must give no disc.
#include <gtest/gtest.h>

#include <fstream>
#include <sndfile.h>

#include "dos/cue_scan.h"
#include "dos/disc_image.h"
#include "test_disc.h"

namespace {

namespace fs = std::filesystem;
using machine::disc::Disc;

fs::path corpus_cue() { return fs::path(MODE13_CORPUS) / "cue"; }

void write_zeros(const fs::path& file, uint64_t bytes) {
    std::ofstream out(file, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(bytes) - 1);
    out.put('\0');
}

void write_wave(const fs::path& file, uint64_t frames) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    std::vector<int16_t> zeros(frames * 2, 0);
    sf_writef_short(sf, zeros.data(), static_cast<sf_count_t>(frames));
    sf_close(sf);
}

// A sheet of the corpus copied into a scratch folder, so that files can be put beside it.
fs::path copy_sheet(const std::string& name, const fs::path& folder) {
    fs::copy_file(corpus_cue() / name, folder / name, fs::copy_options::overwrite_existing);
    return folder / name;
}

long msf(const char* text) {
    long sectors = -1;
    machine::cue::parse_msf(text, &sectors);
    return sectors;
}

TEST(DiscImage, MixedModeSheetGivesTrackStartsFromItsIndexesAndTheLeadOutFromTheFileSize) {
    if (!fs::exists(corpus_cue())) GTEST_SKIP() << "no corpus at " << corpus_cue();
    fs::path folder = fresh_scratch_folder("mixed");
    fs::path sheet = copy_sheet("disc.cue", folder);
    const uint64_t sectors = 1000;
    write_zeros(folder / "disc.bin", sectors * 2352);
    std::string reason;
    auto disc = machine::disc::load_disc(sheet.string(), &reason);
    ASSERT_TRUE(disc) << reason;
    ASSERT_EQ(disc->tracks.size(), 3u);
    EXPECT_EQ(disc->tracks[0].start, 0u);
    EXPECT_EQ(disc->tracks[1].start, static_cast<uint32_t>(msf("00:06:16")));
    EXPECT_EQ(disc->tracks[2].start, static_cast<uint32_t>(msf("00:09:16")));
    EXPECT_EQ(disc->tracks[2].first, static_cast<uint32_t>(msf("00:07:16")));
    EXPECT_EQ(disc->lead_out, sectors);
    EXPECT_EQ(disc->tracks[0].control_adr & 0x40, 0x40) << "MODE1 is a data track";
    EXPECT_EQ(disc->tracks[1].control_adr & 0x40, 0) << "an audio track";
}

TEST(DiscImage, GeneratedGapsAndSeparateFilesShiftTheLaterTracks) {
    if (!fs::exists(corpus_cue())) GTEST_SKIP() << "no corpus at " << corpus_cue();
    fs::path folder = fresh_scratch_folder("gaps");
    fs::path sheet = copy_sheet("complete.cue", folder);
    const uint64_t first_file = 30000, second_file = 500;  // sectors
    write_wave(folder / "track1.wav", first_file * 588);
    write_wave(folder / "track3.wav", second_file * 588);
    std::string reason;
    auto disc = machine::disc::load_disc(sheet.string(), &reason);
    ASSERT_TRUE(disc) << reason;
    ASSERT_EQ(disc->tracks.size(), 3u);
    long pregap = msf("00:00:02"), postgap = msf("00:00:02");
    EXPECT_EQ(disc->tracks[1].start, static_cast<uint32_t>(msf("05:02:00") + pregap));
    EXPECT_EQ(disc->tracks[2].start, static_cast<uint32_t>(first_file + msf("00:03:00") + pregap));
    EXPECT_EQ(disc->lead_out, static_cast<uint32_t>(first_file + second_file + pregap + postgap));
    EXPECT_EQ(disc->tracks[0].control_adr, 0xB1) << "FLAGS PRE DCP 4CH over an audio track, ADR 1";
}

TEST(DiscImage, EverySheetOfTheCorpusLoadsOrIsRefusedWithoutItsFiles) {
    if (!fs::exists(corpus_cue())) GTEST_SKIP() << "no corpus at " << corpus_cue();
    for (const auto& entry : fs::directory_iterator(corpus_cue())) {
        std::string reason;
        auto disc = machine::disc::load_disc(entry.path().string(), &reason);
        EXPECT_FALSE(disc) << entry.path() << ": its files are not there";
        EXPECT_FALSE(reason.empty()) << entry.path();
    }
}

TEST(DiscImage, MalformedSheetsOfTheCorpusAreRefusedEvenWithTheirFiles) {
    if (!fs::exists(corpus_cue())) GTEST_SKIP() << "no corpus at " << corpus_cue();
    struct Case {
        const char* sheet;
        const char* file;
    };
    for (Case c : {Case{"audio.cue", "cs (0,1).bin"}, Case{"t3.cue", "BINARY"}}) {
        fs::path folder = fresh_scratch_folder("malformed");
        fs::path sheet = copy_sheet(c.sheet, folder);
        write_zeros(folder / c.file, 20000 * 2352);
        std::string reason;
        EXPECT_FALSE(machine::disc::load_disc(sheet.string(), &reason)) << c.sheet;
    }
}

TEST(DiscImage, FileNamesThatLeaveTheSheetsFolderAreRefused) {
    fs::path folder = fresh_scratch_folder("escape");
    fs::create_directories(folder / "inner");
    write_zeros(folder / "outside.bin", 100 * 2352);
    write_zeros(folder / "inner" / "inside.bin", 100 * 2352);
    struct Case {
        const char* name;
        bool allowed;
    };
    for (Case c : {Case{"inside.bin", true}, Case{"../outside.bin", false}, Case{"..\\outside.bin", false},
                   Case{"/etc/hostname", false}, Case{"C:\\inside.bin", false}}) {
        std::string text = std::string("FILE \"") + c.name + "\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n";
        std::string reason;
        auto disc = machine::disc::load_disc_text(text, (folder / "inner").string(), &reason);
        EXPECT_EQ(disc != nullptr, c.allowed) << c.name << ": " << reason;
    }
}

// The sheet's own words in a refusal are cut short and show their control characters
// escaped, as are file names: the line goes to a terminal.
TEST(DiscImage, ASheetsOwnTextInTheReasonIsCutShortAndEscaped) {
    fs::path folder = fresh_scratch_folder("hostile-text");
    const std::string hostile = "\x1b]0;owned\x07" + std::string(1000, 'X');
    // Eighty characters: the ten of the escape sequences and 70 of the rest.
    const std::string shown = "\\x1b]0;owned\\x07" + std::string(70, 'X') + "...";
    const std::string track = "\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n";
    struct Case {
        std::string sheet, reason;
    };
    const Case cases[] = {
        {"FILE \"a.bin\" " + hostile + track, "the sheet: line 1: unknown FILE type " + shown},
        {"FILE \"a.bin\" BINARY\n TRACK 01 " + hostile + "\n", "the sheet: line 2: unknown track mode " + shown},
        {"FILE \"../" + hostile + "\" BINARY" + track,
         "the sheet: file name not allowed: ../\\x1b]0;owned\\x07" + std::string(67, 'X') + "..."},
        {"FILE \"\x1b[2J.bin\" BINARY" + track, (folder / "\\x1b[2J.bin: missing").string()},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(machine::disc::load_disc_text(c.sheet, folder.string(), &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(DiscImage, SamplesComeFromTheFileAtEachTracksPlace) {
    fs::path folder = fresh_scratch_folder("samples");
    std::string sheet = write_test_disc(folder, {10, 7, 12});
    std::string reason;
    auto disc = machine::disc::load_disc(sheet, &reason);
    ASSERT_TRUE(disc) << reason;
    ASSERT_EQ(disc->tracks.size(), 3u);
    EXPECT_EQ(disc->tracks[2].start, 17u);
    EXPECT_EQ(disc->lead_out, 29u);
    std::vector<int16_t> frames(2 * 1000);
    uint64_t track3 = uint64_t{disc->tracks[2].start} * 588;
    disc->read_frames(track3 - 400, frames.data(), 1000);
    for (uint64_t i = 0; i < 1000; ++i) {
        int track = i < 400 ? 2 : 3;
        uint64_t in_track = i < 400 ? 7 * 588 - 400 + i : i - 400;
        ASSERT_EQ(frames[2 * i], test_sample(track, in_track, 0)) << i;
        ASSERT_EQ(frames[2 * i + 1], test_sample(track, in_track, 1)) << i;
    }
    disc->read_frames(uint64_t{disc->lead_out} * 588 - 10, frames.data(), 20);
    EXPECT_EQ(frames[2 * 15], 0) << "past the lead-out is silence";
}

}  // namespace
