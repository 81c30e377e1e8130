// The whole show through the real program: the phases in order at their marks, the final
// fade, a clean exit; and Escape from the input script, after which no later phase runs a
// frame and the program still shuts down and exits 0.
#include <algorithm>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

constexpr int phase_count = 34;
constexpr uint32_t open_ended = 0;
// Each phase's mark in ticks after the time origin; open-ended phases end by their condition.
constexpr uint32_t phase_mark[phase_count + 1] = {
    0,     380,        736,   1082,  1438,       2466,  3850,       5910,  6260,  6600,  6940,       7290,
    8673,  open_ended, 10050, 11167, open_ended, 12530, open_ended, 12671, 14161, 15540, 16908,      18265,
    19670, open_ended, 23761, 25158, 26540,      27895, 29260,      30635, 32010, 32720, open_ended,
};
// Phase 1 begins once the pre-roll has waited this long after the time origin.
constexpr uint32_t intro_wait_ticks = 20;
// A frame is presented at the refresh after it began (about 1.4 ticks), and a phase's first
// frame follows the last frame of its predecessor: a few refreshes of slack in all.
constexpr int64_t slack_ticks = 6;

struct PhaseSpan {
    bool present = false;
    uint32_t first = 0, last = 0;
};

struct ShowRun {
    ProgramResult result;
    std::vector<LoggedFrame> frames;
    PhaseSpan span[phase_count + 1];
};

ShowRun run_show(const std::string& name, const std::string& input_script, const std::string& time_of_day = "") {
    std::filesystem::path scratch = fresh_scratch_folder(name);
    std::vector<std::pair<std::string, std::string>> settings = {
        {"MODE13_FRAME_LOG", (scratch / "frames.log").string()},
        {"MODE13_DISC", disc_for_run(scratch)},
    };
    if (!time_of_day.empty()) settings.emplace_back("MODE13_TIME", time_of_day);
    if (!input_script.empty()) {
        std::ofstream(scratch / "input.txt") << input_script;
        settings.emplace_back("MODE13_INPUT", (scratch / "input.txt").string());
    }
    ShowRun run;
    run.result = run_program(run_dir(), settings);
    run.frames = read_frame_log(scratch / "frames.log");
    for (const LoggedFrame& f : run.frames) {
        if (f.phase < 0 || f.phase > phase_count) continue;
        PhaseSpan& s = run.span[f.phase];
        if (!s.present) s.first = f.ticks;
        s.present = true;
        s.last = f.ticks;
    }
    return run;
}

// The show as the frames give it: phases in order, every phase (but 19) showing something,
// the fade last.
void check_phase_order(const ShowRun& run) {
    for (size_t i = 1; i < run.frames.size(); ++i)
        ASSERT_LE(run.frames[i - 1].phase, run.frames[i].phase) << "frame " << run.frames[i].number;
    EXPECT_EQ(run.frames.back().phase, phase_count) << "the fade is the last thing shown";
    // Phase 19 has only what phase 18 leaves of its time, so it may run no frame at all.
    for (int p = 1; p <= phase_count; ++p)
        if (p != 19) {
            EXPECT_TRUE(run.span[p].present) << "phase " << p << " showed nothing";
        }
}

// The show's time origin as the frames give it: every phase after a timed one begins at or
// after that mark, and the tightest of these bounds is the origin.
int64_t show_origin(const ShowRun& run) {
    int64_t origin = INT64_MAX;
    for (int p = 1; p <= phase_count; ++p) {
        if (phase_mark[p] == open_ended) continue;
        auto later = std::find_if(run.frames.begin(), run.frames.end(),
                                  [&](const LoggedFrame& f) { return f.phase > p; });
        if (later == run.frames.end()) {
            ADD_FAILURE() << "nothing after phase " << p;
            return 0;
        }
        origin = std::min(origin, int64_t(later->ticks) - phase_mark[p]);
    }
    return origin;
}

// Every timed phase ends at its mark, and each phase begins at or just after its
// predecessor's mark (or, after an open-ended phase, right after it), all counted from one
// origin.
void check_marks(const ShowRun& run) {
    int64_t origin = show_origin(run);

    for (int p = 1; p <= phase_count; ++p) {
        const PhaseSpan& span = run.span[p];
        if (!span.present) continue;
        if (phase_mark[p] != open_ended) {
            EXPECT_LT(int64_t(span.last), origin + phase_mark[p] + slack_ticks)
                << "phase " << p << " ran past its mark";
        }

        int64_t due;
        if (p == 1) due = origin + intro_wait_ticks;
        else if (phase_mark[p - 1] != open_ended) due = origin + phase_mark[p - 1];
        else if (run.span[p - 1].present) due = run.span[p - 1].last;
        else continue;
        EXPECT_LE(int64_t(span.first) - due, slack_ticks) << "phase " << p << " began late";
        EXPECT_GE(int64_t(span.first) - due, p == 1 ? -slack_ticks : 0) << "phase " << p << " began early";
    }
}

void check_fade(const ShowRun& run) {
    std::set<std::string> pictures;
    for (const LoggedFrame& f : run.frames)
        if (f.phase == phase_count) pictures.insert(f.hash);
    EXPECT_GE(pictures.size(), 2u) << "the fade showed no change";
}

TEST(WholeShow, RunsEveryPhaseInOrderAtItsMarksFadesAndExitsCleanly) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    ShowRun run = run_show("complete", "");
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "") << "nothing is printed, and no file is left open";
    EXPECT_EQ(run.result.err, "");
    ASSERT_FALSE(run.frames.empty());
    check_phase_order(run);
    check_marks(run);
    check_fade(run);
}

int frames_in_phase(const ShowRun& run, int phase) {
    return int(
        std::count_if(run.frames.begin(), run.frames.end(), [&](const LoggedFrame& f) { return f.phase == phase; }));
}

// The open-ended phases end when their scenes have run their course: the row reveals after
// 100 row pairs and one frame that copies nothing, the wipe after 16 steps of 20 columns and
// the frame that ends it; phase 19 has only the 141 ticks between 12530 and 12671, fewer than
// phase 18's 101 frames take. Phase 25 ends when the fade to black that its scene starts after
// 20886 has reached black: 102 fading steps at three a frame.
TEST(WholeShow, OpenEndedPhasesEndByTheirOwnConditions) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    ShowRun run = run_show("complete", "");
    ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
    EXPECT_EQ(frames_in_phase(run, 13), 101);
    EXPECT_EQ(frames_in_phase(run, 16), 17);
    EXPECT_EQ(frames_in_phase(run, 18), 101);
    EXPECT_EQ(frames_in_phase(run, 19), 0);

    ASSERT_TRUE(run.span[25].present);
    constexpr uint32_t fade_start = 20886;
    constexpr int fade_frames = 102 / 3;
    int64_t origin = show_origin(run);
    int fading = int(std::count_if(run.frames.begin(), run.frames.end(), [&](const LoggedFrame& f) {
        return f.phase == 25 && int64_t(f.ticks) > origin + fade_start;
    }));
    EXPECT_GE(fading, fade_frames - 4) << "phase 25 ended before its fade reached black";
    EXPECT_LE(fading, fade_frames + 2) << "phase 25 went on after its fade";
}

// The figures and shapes move and the colours cycle: within every scene phase the display
// (pixels and palette) changes from one frame to the next. The intro's picture stands still
// for a moment and its random bar pattern may repeat; in the twin shapes' drift the camera ends
// up inside the shapes for a moment, where nothing faces it.
TEST(WholeShow, EveryScenePhaseChangesFromFrameToFrame) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    ShowRun run = run_show("complete", "");
    ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
    int pairs[phase_count + 1] = {}, changes[phase_count + 1] = {};
    for (size_t i = 1; i < run.frames.size(); ++i) {
        const LoggedFrame &a = run.frames[i - 1], &b = run.frames[i];
        if (a.phase != b.phase || b.phase < 1 || b.phase >= phase_count) continue;
        ++pairs[b.phase];
        if (a.hash != b.hash) ++changes[b.phase];
    }
    for (int p = 1; p < phase_count; ++p) {
        if (pairs[p] == 0) continue;
        double least = p <= 4 ? 0.75 : p == 26 ? 0.9 : 0.97;
        EXPECT_GE(double(changes[p]) / pairs[p], least)
            << "phase " << p << ": " << changes[p] << " of " << pairs[p] << " frames changed";
    }
}

// Everything random in a run follows from the seconds of the time of day at start.
TEST(WholeShow, TheSameTimeOfDayGivesTheSameShow) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    ShowRun first = run_show("time-first", "", "07:08:09");
    ShowRun second = run_show("time-second", "", "07:08:09");
    ShowRun other = run_show("time-other", "", "07:08:10");
    ASSERT_EQ(first.result.exit_code, 0) << first.result.err;
    ASSERT_EQ(first.frames.size(), second.frames.size());
    for (size_t i = 0; i < first.frames.size(); ++i) {
        ASSERT_EQ(first.frames[i].hash, second.frames[i].hash) << "frame " << i;
        ASSERT_EQ(first.frames[i].ticks, second.frames[i].ticks) << "frame " << i;
    }
    size_t common = std::min(first.frames.size(), other.frames.size()), same = 0;
    for (size_t i = 0; i < common; ++i) same += first.frames[i].hash == other.frames[i].hash;
    EXPECT_LT(same, common / 2) << "another second of the clock made the same show";
}

struct EscapeCase {
    const char* name;
    int last_phase;  // the last phase that may show a frame; 0 for Escape during the pre-roll
};

TEST(WholeShow, EscapeFromTheScriptLeavesLaterPhasesFramelessAndExitsCleanly) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    const ShowRun full = run_show("complete", "");
    ASSERT_TRUE(full.span[1].present);

    const EscapeCase cases[] = {{"pre-roll", 0}, {"phase-5", 5}, {"phase-22", 22}};
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.last_phase > 0) {
            ASSERT_TRUE(full.span[c.last_phase].present);
        }
        // Escape in the middle of the phase, or, for the pre-roll, well before phase 1 begins.
        uint32_t tick = c.last_phase == 0 ? full.span[1].first - intro_wait_ticks - 40
                                          : (full.span[c.last_phase].first + full.span[c.last_phase].last) / 2;
        ShowRun run = run_show(std::string("escape-") + c.name, std::to_string(tick) + " key 27\n");

        EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
        EXPECT_EQ(run.result.out, "") << "nothing is printed, and no file is left open";
        EXPECT_EQ(run.result.err, "");
        ASSERT_FALSE(run.frames.empty());
        for (const LoggedFrame& f : run.frames)
            ASSERT_LE(f.phase, c.last_phase) << "frame " << f.number << " at tick " << f.ticks;
        if (c.last_phase > 0) {
            EXPECT_TRUE(run.span[c.last_phase].present);
        }

        // Until the key, the run is the complete show's, frame for frame.
        size_t same = 0;
        while (same < run.frames.size() && run.frames[same].ticks < tick) ++same;
        ASSERT_LE(same, full.frames.size());
        for (size_t i = 0; i < same; ++i) {
            ASSERT_EQ(run.frames[i].hash, full.frames[i].hash) << "frame " << i;
            ASSERT_EQ(run.frames[i].ticks, full.frames[i].ticks) << "frame " << i;
        }
    }
}

}  // namespace
