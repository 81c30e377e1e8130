// The frame log: a line per presented frame (number, ticks, show phase, hash of display
// memory and DAC); two runs with the same settings on the virtual clock write the same log.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "devices/display.h"
#include "dos/clock.h"
#include "host_test_support.h"
#include "machine.h"
#include "platform/rtl.h"

namespace {

namespace display = machine::display;

// Reads frame logs back and compares them with what was shown. One test draws its own frames in
// this process and works out each line's values beside the log; the others run a whole program as
// a command, twice to compare the logs or once with a scripted key. parse_log splits the text into
// these records, and reference_hash gives the hash a line should carry for the display's present
// content.
struct LogLine {
    uint64_t frame;
    uint32_t ticks;
    int phase;
    std::string hash;
};

std::vector<LogLine> parse_log(const std::string& text) {
    std::vector<LogLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        LogLine l;
        // A line must hold four fields and no fifth. A bad line fails the test but is still added,
        // so the count of lines stays true.
        std::istringstream fields(line);
        std::string rest;
        fields >> l.frame >> l.ticks >> l.phase >> l.hash;
        EXPECT_TRUE(fields && !(fields >> rest)) << "four fields: " << line;
        lines.push_back(l);
    }
    return lines;
}

// XXH3 (64 bits) of display memory followed by the DAC, in one piece.
std::string reference_hash() {
    // 64000 bytes of pixels and 768 of DAC are copied into one buffer, since the hash depends on
    // the order and on every byte.
    std::vector<uint8_t> bytes(display::memory(), display::memory() + 320 * 200);
    bytes.insert(bytes.end(), display::dac(), display::dac() + 768);
    // 16 hex digits, with leading zeros kept, and the closing zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, static_cast<uint64_t>(XXH3_64bits(bytes.data(), bytes.size())));
    return text;
}

TEST(FrameLog, EachLineNamesTheFrameItsTicksPhaseAndContent) {
    std::string folder = host_test::scratch_folder("frame-log");
    host_test::start_machine_with("MODE13_FRAME_LOG=" + folder + "frames.txt");
    std::vector<std::string> expected_hashes;
    std::vector<uint32_t> expected_ticks;
    for (int f = 0; f < 4; ++f) {
        report_show_phase(f * 3);
        // A different pixel is set for each frame, so no two frames have the same content and a
        // hash on the wrong line would show.
        display::memory()[f * 1000 + 17] = static_cast<uint8_t>(f + 1);
        machine::clock::charge_us(f * 25000);
        display::complete_frame();
        // Taken before the next round draws, while display memory and DAC still hold the frame
        // just presented.
        expected_hashes.push_back(reference_hash());
        // Completing a frame moves the clock to the moment it is shown, so the ticks are read
        // afterwards; a tick is 10000 us.
        expected_ticks.push_back(static_cast<uint32_t>(machine::clock::now_us() / 10000));
    }
    report_show_phase(0);
    // The machine is stopped before its log is read, so that the file is complete.
    machine::stop_machine();

    std::vector<LogLine> lines = parse_log(host_test::read_text_file(folder + "frames.txt"));
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].frame, i + 1);
        EXPECT_EQ(lines[i].ticks, expected_ticks[i]);
        EXPECT_EQ(lines[i].phase, static_cast<int>(i) * 3);
        EXPECT_EQ(lines[i].hash, expected_hashes[i]);
    }
    EXPECT_NE(lines[0].hash, lines[1].hash);
}

TEST(FrameLog, TwoRunsOfTheSameProgramWriteTheSameLog) {
    std::string folder = host_test::scratch_folder("frame-log-runs");
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        std::string path = folder + "run" + std::to_string(run) + ".txt";
        // Each run is a process of its own with its own log, so nothing can carry over from the
        // first to the second.
        auto result = host_test::run_command("env MODE13_VIDEO=headless MODE13_FRAME_LOG=" + path + " " HOST_DRIVER);
        ASSERT_EQ(result.exit_code, 0) << result.output;
        logs[run] = host_test::read_text_file(path);
    }
    EXPECT_EQ(logs[0], logs[1]);
    std::vector<LogLine> lines = parse_log(logs[0]);
    // 120 completed frames and one showing for the palette make 121 lines.
    ASSERT_EQ(lines.size(), 120u + 1) << "every frame, and the first DAC write's showing";
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].frame, lines[i - 1].frame + 1);
        EXPECT_GE(lines[i].ticks, lines[i - 1].ticks);
        // Each completed frame differs from the one before (the first repeats the DAC's showing).
        if (i > 1) {
            EXPECT_NE(lines[i].hash, lines[i - 1].hash) << i;
        }
    }
    EXPECT_EQ(lines.back().phase, 4);
}

TEST(FrameLog, AnEscapeInTheScriptEndsTheRunEarlyWithExitZero) {
    std::string folder = host_test::scratch_folder("frame-log-escape");
    // At tick 50, half a second into the run, the script presses key 27, Escape.
    host_test::write_text_file(folder + "keys.txt", "50 key 27\n");
    auto result = host_test::run_command("env MODE13_VIDEO=headless MODE13_INPUT=" + folder +
                                         "keys.txt MODE13_FRAME_LOG=" + folder + "log.txt " HOST_DRIVER);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    std::vector<LogLine> lines = parse_log(host_test::read_text_file(folder + "log.txt"));
    // The key is read as the frame after the first one shown at or after tick 50 begins.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LT(lines.size(), 121u);
    EXPECT_GE(lines.back().ticks, 50u);
    // Only the last frame may lie at or after tick 50, so the run ended with the first frame that
    // reached it.
    EXPECT_LT(lines[lines.size() - 2].ticks, 50u);
}

#ifdef MODE13_PROGRAM
TEST(FrameLog, TwoRunsOfTheShowWriteTheSameLog) {
    const std::string run_folder = MODE13_RUN_FOLDER;
    // The show needs its generated content, so without the sheet the test is skipped and not
    // failed.
    if (!std::filesystem::exists(run_folder + "/mode13.cue")) GTEST_SKIP() << "no generated content in " << run_folder;
    std::string folder = host_test::scratch_folder("frame-log-show");
    host_test::write_text_file(folder + "keys.txt", "300 key 27\n");
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        std::string log = folder + "run" + std::to_string(run) + ".txt";
        // The command changes into the content folder first, so that the show runs with it as its
        // current folder.
        auto result = host_test::run_command("cd " + run_folder + " && env MODE13_VIDEO=headless MODE13_INPUT=" +
                                             folder + "keys.txt MODE13_FRAME_LOG=" + log + " " MODE13_PROGRAM);
        ASSERT_EQ(result.exit_code, 0) << result.output;
        logs[run] = host_test::read_text_file(log);
    }
    EXPECT_EQ(logs[0], logs[1]);
    std::vector<LogLine> lines = parse_log(logs[0]);
    // Stops here on an empty log, as back() below needs at least one line.
    ASSERT_FALSE(lines.empty());
    EXPECT_GE(lines.back().ticks, 300u) << "the show ran until the Escape";
}
#endif

}  // namespace
