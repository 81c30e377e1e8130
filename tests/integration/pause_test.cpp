// The pause through the real program, steered by input scripts: no frame is presented while
// paused, the show's clock and the drive's sound stand still across it, and a journal of a
// paused run replays to the same frames.
#include <gtest/gtest.h>

#include <fstream>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

class Pause : public ::testing::Test {
protected:
    void SetUp() override {
        if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
        scratch = fresh_scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    ProgramResult run(const std::string& name, const std::string& script,
                      std::vector<std::pair<std::string, std::string>> settings) {
        fs::path keys = scratch / (name + ".keys");
        std::ofstream(keys) << script;
        settings.emplace_back("MODE13_INPUT", keys.string());
        settings.emplace_back("MODE13_FRAME_LOG", (scratch / (name + ".log")).string());
        return run_program(run_dir(), settings);
    }
    std::vector<LoggedFrame> log_of(const std::string& name) { return read_frame_log(scratch / (name + ".log")); }
    fs::path scratch;
};

// Paused for five seconds at tick 300 of the script: the run presents the frames of a run
// without the pause, with no gap in the clock, and its drive plays the same sound to the sample.
TEST_F(Pause, NothingMovesWhilePausedAndTheShowGoesOnFromTheSameMoment) {
    ProgramResult paused = run("paused", "300 pause\n800 pause\n1000 key 27\n",
                               {{"MODE13_RECORD", (scratch / "paused/").string()}});
    ASSERT_EQ(paused.exit_code, 0) << paused.err;
    ProgramResult plain =
        run("plain", "700 key 27\n", {{"MODE13_RECORD", (scratch / "plain/").string()}});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;

    std::vector<LoggedFrame> with_pause = log_of("paused"), without = log_of("plain");
    ASSERT_GT(with_pause.size(), 250u);
    ASSERT_GT(without.size(), with_pause.size());
    EXPECT_GT(with_pause.back().ticks, 450u) << "the show went on after the pause";
    EXPECT_LT(with_pause.back().ticks, 600u) << "the script's ticks count the time paused";
    for (size_t i = 0; i < with_pause.size(); ++i) {
        const LoggedFrame &a = with_pause[i], &b = without[i];
        ASSERT_TRUE(a.number == b.number && a.ticks == b.ticks && a.phase == b.phase && a.hash == b.hash)
            << "frame " << a.number << " at " << a.ticks;
    }
    // The sound of the paused run is the start of the other's, sample for sample.
    std::string sound = read_whole(scratch / "paused/sound.wav"), other = read_whole(scratch / "plain/sound.wav");
    constexpr size_t header = 44;
    ASSERT_GT(sound.size(), header + 44100 * 4);
    ASSERT_GT(other.size(), sound.size());
    EXPECT_EQ(sound.compare(header, sound.size() - header, other, header, sound.size() - header), 0);
}

// Headless, nothing but the script can end a pause: one that no later event ends, ends at once.
TEST_F(Pause, AHeadlessPauseThatNothingEndsEndsAtOnce) {
    ProgramResult lone = run("lone", "300 pause\n", {{"MODE13_FRAME_STEP", "8"}});
    ASSERT_EQ(lone.exit_code, 0) << lone.err;
    ProgramResult none = run("none", "", {{"MODE13_FRAME_STEP", "8"}});
    ASSERT_EQ(none.exit_code, 0) << none.err;
    EXPECT_EQ(read_whole(scratch / "lone.log"), read_whole(scratch / "none.log"));
    EXPECT_EQ(log_of("lone").back().phase, 34) << "the whole show";
}

// A live run on the real clock, paused half a second by its script, and its replay present
// the same frames: the pause is kept out of what the show is handed.
TEST_F(Pause, AJournalOfAPausedRunReplaysToTheSameFrames) {
    fs::path journal = scratch / "paused.journal";
    ProgramResult live = run("live", "100 pause\n150 pause\n300 key 27\n",
                             {{"MODE13_CLOCK", "real"}, {"MODE13_JOURNAL", journal.string()}});
    ASSERT_EQ(live.exit_code, 0) << live.err;
    fs::path replay_log = scratch / "replay.log";
    ProgramResult replay =
        run_program(run_dir(), {{"MODE13_REPLAY", journal.string()}, {"MODE13_FRAME_LOG", replay_log.string()}});
    ASSERT_EQ(replay.exit_code, 0) << replay.err;
    std::string live_text = read_whole(scratch / "live.log");
    EXPECT_GT(std::count(live_text.begin(), live_text.end(), '\n'), 50);
    EXPECT_EQ(live_text, read_whole(replay_log));
}

}  // namespace
