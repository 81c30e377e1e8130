// Recording the show: a video with its music through ffmpeg (checked with ffprobe), the
// start phase, the journal and its replay, the contact sheet, and lost output, which ends a
// run with exit code 74 and a message naming the file.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "recording_fixture.h"

namespace {

namespace fs = std::filesystem;

// One field of ffprobe's "key=value" output for a stream of the file.
std::string probe(const fs::path& file, const char* stream, const char* field) {
    std::string text = command_output(std::string("ffprobe -v error -select_streams ") + stream +
                                      " -show_entries stream=" + field + " -of default=nw=1:nk=1 " + file.string());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Phase 3 starts at tick 836 of a default run; the recording runs from there to an Escape
// a second and a half later.
TEST_F(Recording, AVideoFromAPhaseHasItsRateSizeAndASoundTrackAsLongAsThePictures) {
    if (!have("ffprobe")) GTEST_SKIP() << "ffprobe is needed to look at the video";
    struct Case {
        const char* name;
        const char* scale;
        const char* quality;
        const char* size;
        const char* aspect;
        const char* pixels;
    };
    const Case cases[] = {
        {"default.mp4", "", "", "1600x1200", "1:1", "yuv420p"},
        {"small.mkv", "1", "exact", "320x200", "5:6", "gbrp"},
    };
    for (const Case& c : cases) {
        fs::path video = scratch / c.name;
        ProgramResult result = run({{"MODE13_START_PHASE", "3"},
                                    {"MODE13_INPUT", escape_at(990)},
                                    {"MODE13_RECORD", video.string()},
                                    {"MODE13_RECORD_SCALE", c.scale},
                                    {"MODE13_RECORD_QUALITY", c.quality}});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        EXPECT_NE(result.err.find("mode13: recording " + video.string() + ": phase  3"), std::string::npos)
            << result.err;
        std::string rate = probe(video, "v:0", "avg_frame_rate");
        size_t slash = rate.find('/');
        ASSERT_NE(slash, std::string::npos) << rate;
        EXPECT_NEAR(std::atof(rate.c_str()) / std::atof(rate.c_str() + slash + 1), 70.086, 0.001) << rate;
        EXPECT_EQ(probe(video, "v:0", "width") + "x" + probe(video, "v:0", "height"), c.size);
        EXPECT_EQ(probe(video, "v:0", "sample_aspect_ratio"), c.aspect);
        EXPECT_EQ(probe(video, "v:0", "pix_fmt"), c.pixels);
        // The standard recording's arithmetic coding, which the baseline profile has not.
        if (*c.quality == '\0') {
            EXPECT_EQ(probe(video, "v:0", "profile"), "Main") << c.name;
        }
        // Counted by decoding: one picture per refresh from phase 3's first frame to the end.
        std::string counted = command_output(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=nb_read_frames -of default=nw=1:nk=1 " +
            video.string());
        double pictures = std::atof(counted.c_str());
        EXPECT_GT(pictures, 1.4 * 70.086) << counted;
        ASSERT_EQ(probe(video, "a:0", "codec_type"), "audio") << "a sound track in " << c.name;
        // The sound's length, decoded: 44,100 frames of 4 bytes a second.
        std::string sound = command_output("ffmpeg -v error -i " + video.string() +
                                           " -map 0:a -f s16le -ac 2 -ar 44100 - | wc -c");
        EXPECT_NEAR(std::atof(sound.c_str()) / (44100 * 4), pictures / 70.086, 1 / 70.086) << c.name;
        // The track plays from the pre-roll on: the sound of phase 3 is music, not silence.
        std::string loudness = command_output("ffmpeg -v info -nostats -i " + video.string() +
                                              " -map 0:a -af volumedetect -f null - 2>&1 | grep mean_volume");
        size_t at = loudness.find("mean_volume:");
        ASSERT_NE(at, std::string::npos) << loudness;
        EXPECT_GT(std::atof(loudness.c_str() + at + 12), -40.0) << loudness;
    }
}

// An exact video holds the display's pictures and the drive's sound, byte for byte: each
// decoded picture is one of the frames the PNG recorder writes of the same run (at 5 x 6,
// every pixel of each block), and the decoded sound is the recorder's sound.wav, to the
// refresh the video closes with.
TEST_F(Recording, AnExactVideoDecodesToThePngRecordersFramesAndSoundByteForByte) {
    if (!have("ffmpeg")) GTEST_SKIP() << "ffmpeg is needed to decode the video";
    constexpr size_t picture_bytes = 320 * 200 * 3;
    const std::string frames = (scratch / "frames").string() + "/";
    // Phase 5 begins at tick 1538; its colours, unlike those of the first phases, do not all
    // come through a conversion to YUV and back unchanged.
    const Settings from_phase_5 = {{"MODE13_START_PHASE", "5"}, {"MODE13_INPUT", escape_at(1690)}};
    Settings png = from_phase_5;
    png.emplace_back("MODE13_RECORD", frames);
    ASSERT_EQ(run(png).exit_code, 0);
    std::string decoded = command_output("ffmpeg -v error -pattern_type glob -i '" + frames +
                                         "frame-*.png' -f rawvideo -pix_fmt rgb24 -");
    std::set<std::string> recorded;
    for (size_t at = 0; at + picture_bytes <= decoded.size(); at += picture_bytes)
        recorded.insert(decoded.substr(at, picture_bytes));
    ASSERT_GT(recorded.size(), 20u) << decoded.substr(0, 300);
    std::string wave = read_file(frames + "sound.wav");
    ASSERT_GT(wave.size(), 44u);
    std::string sound = wave.substr(44);

    struct Case {
        const char* name;
        const char* scale;
        int width, height;
        int pictures;  // decoded and compared
    };
    const Case cases[] = {{"exact.mkv", "1", 320, 200, 1000}, {"exact.mp4", "5x6", 1600, 1200, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path video = scratch / c.name;
        Settings settings = from_phase_5;
        settings.insert(
            settings.end(),
            {{"MODE13_RECORD", video.string()}, {"MODE13_RECORD_QUALITY", "exact"}, {"MODE13_RECORD_SCALE", c.scale}});
        ASSERT_EQ(run(settings).exit_code, 0);
        std::string pictures = command_output("ffmpeg -v error -i " + video.string() + " -frames:v " +
                                              std::to_string(c.pictures) + " -f rawvideo -pix_fmt rgb24 -");
        const size_t size = static_cast<size_t>(c.width) * c.height * 3;
        ASSERT_EQ(pictures.size() % size, 0u) << pictures.substr(0, 300);
        int compared = 0, found = 0, whole_blocks = 0;
        for (size_t at = 0; at + size <= pictures.size(); at += size, ++compared) {
            const char* picture = pictures.data() + at;
            int across = c.width / 320, down = c.height / 200;
            std::string own(picture_bytes, '\0');
            bool blocks_whole = true;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const char* pixel = picture + (static_cast<size_t>(y) * c.width + x) * 3;
                    char* into = &own[(static_cast<size_t>(y / down) * 320 + x / across) * 3];
                    if (y % down == 0 && x % across == 0) std::copy(pixel, pixel + 3, into);
                    else blocks_whole = blocks_whole && std::equal(pixel, pixel + 3, into);
                }
            found += recorded.count(own) > 0;
            whole_blocks += blocks_whole;
        }
        EXPECT_GE(compared, std::min(c.pictures, 90));
        EXPECT_EQ(found, compared) << "decoded pictures that are none of the recorded frames";
        EXPECT_EQ(whole_blocks, compared) << "pictures whose 5 x 6 blocks are not of one colour";
        std::string heard = command_output("ffmpeg -v error -i " + video.string() + " -map 0:a -f s16le -");
        size_t common = std::min(heard.size(), sound.size());
        EXPECT_EQ(heard.substr(0, common), sound.substr(0, common));
        EXPECT_LT(std::max(heard.size(), sound.size()) - common, 2 * 2520u) << "at most a refresh apart";
    }
}

TEST_F(Recording, AVideoWithoutFfmpegIsRefusedBeforeStartUpWithExit69) {
    ProgramResult result = run({{"MODE13_RECORD", (scratch / "show.mp4").string()}, {"PATH", scratch.string()}});
    EXPECT_EQ(result.exit_code, 69);
    EXPECT_NE(result.err.find("needs ffmpeg, which is not installed"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << "the show did not start";
}

// The progress line names the video as every message names a file: control characters
// escaped, so that a name cannot steer the terminal.
TEST_F(Recording, TheProgressLineShowsAVideosNameEscaped) {
    if (!have("ffmpeg")) GTEST_SKIP() << "ffmpeg is needed to record";
    fs::path video = scratch / "a\x1b]0;owned\x07.mp4";
    ProgramResult result =
        run({{"MODE13_INPUT", escape_at(100)}, {"MODE13_RECORD", video.string()}, {"MODE13_RECORD_SCALE", "1"}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("mode13: recording " + scratch.string() + "/a\\x1b]0;owned\\x07.mp4: phase"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
}

// Every output that cannot be written ends the run with 74 and a message naming the file.
TEST_F(Recording, LostOutputEndsTheRunWith74NamingTheFile) {
    fs::create_directories(scratch / "frames");
    fs::create_symlink("/dev/full", scratch / "frames" / "frame-000040.png");
    fs::create_directories(scratch / "silent");
    fs::create_symlink("/dev/full", scratch / "silent" / "sound.wav");
    fs::create_symlink("/dev/full", scratch / "full.mp4");
    fs::create_symlink("/dev/full", scratch / "full.journal");
    fs::create_symlink("/dev/full", scratch / "full.png");
    std::string long_name = scratch.string() + "/" + std::string(300, 'x') + "/";
    struct Case {
        const char* setting;
        std::string value;
        std::string named;
    };
    const Case cases[] = {
        {"MODE13_FRAME_LOG", "/dev/full", "MODE13_FRAME_LOG=/dev/full cannot be written"},
        {"MODE13_RECORD", (scratch / "frames").string() + "/", (scratch / "frames" / "frame-000040.png").string()},
        {"MODE13_RECORD", (scratch / "silent").string() + "/", (scratch / "silent" / "sound.wav").string()},
        {"MODE13_RECORD", long_name, "MODE13_RECORD=" + long_name + " cannot be made as a folder (File name too long)"},
        {"MODE13_RECORD", (scratch / "full.mp4").string(), "cannot record " + (scratch / "full.mp4").string()},
        {"MODE13_RECORD", (scratch / "no-folder" / "show.mp4").string(),
         "cannot record " + (scratch / "no-folder" / "show.mp4").string()},
        {"MODE13_JOURNAL", (scratch / "full.journal").string(),
         "MODE13_JOURNAL=" + (scratch / "full.journal").string() + " cannot be written"},
        {"MODE13_CONTACT_SHEET", (scratch / "full.png").string(),
         "MODE13_CONTACT_SHEET=" + (scratch / "full.png").string() + " cannot be written"},
    };
    for (const Case& c : cases) {
        ProgramResult result = run({{c.setting, c.value}, {"MODE13_INPUT", escape_at(400)}});
        EXPECT_EQ(result.exit_code, 74) << c.setting << "=" << c.value << "\n" << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << c.setting << "=" << c.value << "\n" << result.err;
    }
}

// A start phase reaches the phase's first frame in the state a full run has there: the
// rest of its log is the full run's, line for line (frame numbers, ticks, phases, hashes).
TEST_F(Recording, AStartPhaseGoesOnExactlyAsAFullRunFromThePhasesFirstFrame) {
    std::string script = escape_at(10400);  // into phase 15
    fs::path full_log = scratch / "full.txt";
    ASSERT_EQ(run({{"MODE13_INPUT", script}, {"MODE13_FRAME_LOG", full_log.string()}}).exit_code, 0);
    std::vector<LoggedFrame> full = read_frame_log(full_log);
    for (int phase : {2, 8, 15}) {
        fs::path log = scratch / ("from-" + std::to_string(phase) + ".txt");
        ProgramResult result = run({{"MODE13_INPUT", script},
                                    {"MODE13_FRAME_LOG", log.string()},
                                    {"MODE13_START_PHASE", std::to_string(phase)}});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        std::vector<LoggedFrame> part = read_frame_log(log);
        size_t first = 0;
        while (first < full.size() && full[first].phase < phase) ++first;
        ASSERT_EQ(part.size(), full.size() - first) << "phase " << phase;
        ASSERT_FALSE(part.empty());
        EXPECT_EQ(part.front().phase, phase);
        for (size_t i = 0; i < part.size(); ++i) {
            const LoggedFrame& a = part[i];
            const LoggedFrame& b = full[first + i];
            ASSERT_TRUE(a.number == b.number && a.ticks == b.ticks && a.phase == b.phase && a.hash == b.hash)
                << "phase " << phase << ", line " << i << ": frame " << a.number << " at " << a.ticks;
        }
    }
}

// A live run on the real clock, steered by a script, and its replay present the same frames.
TEST_F(Recording, AReplayOfALiveRunsJournalPresentsTheSameFrames) {
    fs::path script = scratch / "steer.txt";
    write_file(script, "120 pointer 40 50 0\n300 pointer 200 120 1\n330 pointer 200 120 0\n450 key 27\n");
    fs::path journal = scratch / "live.journal", live_log = scratch / "live.txt", replay_log = scratch / "replay.txt";
    ProgramResult live = run({{"MODE13_CLOCK", "real"},
                              {"MODE13_INPUT", script.string()},
                              {"MODE13_JOURNAL", journal.string()},
                              {"MODE13_FRAME_LOG", live_log.string()}});
    ASSERT_EQ(live.exit_code, 0) << live.err;
    ProgramResult replay = run({{"MODE13_REPLAY", journal.string()}, {"MODE13_FRAME_LOG", replay_log.string()}});
    ASSERT_EQ(replay.exit_code, 0) << replay.err;
    std::string live_text = read_file(live_log), replay_text = read_file(replay_log);
    EXPECT_GT(std::count(live_text.begin(), live_text.end(), '\n'), 100);
    EXPECT_EQ(live_text, replay_text);
}

// A journal that is damaged, of another version or another run's settings is refused.
TEST_F(Recording, ADamagedOrForeignJournalIsRefused) {
    fs::path journal = scratch / "run.journal";
    ASSERT_EQ(run({{"MODE13_INPUT", escape_at(200)}, {"MODE13_JOURNAL", journal.string()}}).exit_code, 0);
    std::string good = read_file(journal);
    ASSERT_EQ(good.rfind("mode13 journal 2\nprogram ", 0), 0u) << good.substr(0, 40);
    // A body with its checksum made right again, as an editor of the file would.
    auto resealed = [](std::string body) {
        char line[40];
        std::snprintf(line, sizeof line, "xxh3 %016" PRIx64 "\n",
                      static_cast<uint64_t>(XXH3_64bits(body.data(), body.size())));
        return body + line;
    };
    std::string body = good.substr(0, good.size() - 22);
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    std::string other_program = body;
    other_program.replace(other_program.find("program ") + 8, 1, "#");
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<std::string, std::string>> settings;
        const char* reason;
    };
    const Case cases[] = {
        {"flipped", flipped, {}, "is damaged"},
        {"cut", good.substr(0, good.size() - 30), {}, "is damaged"},
        {"other-program", resealed(other_program), {}, "was written by another version of mode13"},
        {"other-format", "mode13 journal 9\n" + good.substr(good.find('\n') + 1), {}, "is a journal of another format"},
        {"other-settings", good, {{"MODE13_REFRESH", "60"}}, "was written with other settings"},
        {"empty", "", {}, "is not a journal of mode13"},
    };
    for (const Case& c : cases) {
        fs::path file = scratch / c.name;
        write_file(file, c.text);
        auto settings = c.settings;
        settings.emplace_back("MODE13_REPLAY", file.string());
        ProgramResult result = run(settings);
        EXPECT_EQ(result.exit_code, 64) << c.name;
        EXPECT_NE(result.err.find("MODE13_REPLAY=" + file.string() + " " + c.reason), std::string::npos)
            << c.name << ": " << result.err;
    }
    ProgramResult replayed = run({{"MODE13_REPLAY", journal.string()}});
    EXPECT_EQ(replayed.exit_code, 0) << replayed.err;
}

// The sheet of a run ended in phase 4: 34 cells of 4:3 pictures, those of phases 1 (or the
// start phase) to 4 from the show, the others empty; an empty cell says why, and the phases
// before a start phase are not said to run no frame.
TEST_F(Recording, AContactSheetHasACellForEachPhase) {
    if (!have("convert")) GTEST_SKIP() << "ImageMagick is needed to read the sheet";
    for (int start_phase : {1, 3}) {
        SCOPED_TRACE("from phase " + std::to_string(start_phase));
        fs::path sheet = scratch / ("sheet-" + std::to_string(start_phase) + ".png");
        Settings settings = {{"MODE13_INPUT", escape_at(1300)}, {"MODE13_CONTACT_SHEET", sheet.string()}};
        if (start_phase > 1) settings.emplace_back("MODE13_START_PHASE", std::to_string(start_phase));
        ProgramResult result = run(settings);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(command_output("identify -format '%w %h' " + sheet.string()), "1962 1614");
        std::string rgb = command_output("convert " + sheet.string() + " -depth 8 rgb:-");
        ASSERT_EQ(rgb.size(), 1962u * 1614 * 3);
        // A cell's picture: cells are 320 x 240 with a label of 22 below, 6 apart.
        auto picture_of_cell = [&](int phase) {
            int x = 6 + (phase - 1) % 6 * 326, y = 6 + (phase - 1) / 6 * 268;
            std::string rows;
            for (int j = 0; j < 240; ++j) rows += rgb.substr((static_cast<size_t>(y + j) * 1962 + x) * 3, 320 * 3);
            return rows;
        };
        const std::string empty(3, static_cast<char>(48));
        for (int phase = 1; phase <= 34; ++phase) {
            std::string middle = picture_of_cell(phase).substr((60 * 320 + 160) * 3, 3);
            if (phase >= start_phase && phase <= 4) EXPECT_NE(middle, empty) << "phase " << phase;
            else EXPECT_EQ(middle, empty) << "phase " << phase;
        }
        EXPECT_EQ(picture_of_cell(5), picture_of_cell(34)) << "both run no frame";
        if (start_phase > 1) {
            EXPECT_EQ(picture_of_cell(1), picture_of_cell(2)) << "both lie before the start phase";
            EXPECT_NE(picture_of_cell(1), picture_of_cell(5)) << "before the start phase is not running no frame";
        }
    }
}

}  // namespace
