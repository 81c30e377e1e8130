// CD audio through the real program, run in the folder the content lands in.
#include <gtest/gtest.h>

#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_whole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An input script that presses Escape at this tick.
std::string escape_at(int tick) {
    fs::path script = program_scratch_folder() / ("escape-" + std::to_string(tick) + ".txt");
    std::ofstream(script) << tick << " key 27\n";
    return script.string();
}

// Runs the program in the run folder with these NAME=value settings on top of the shared
// runner's defaults (headless, virtual clock, no sound); the test's own MODE13_, SDL_ and
// display settings are left out.
ProgramResult run_with(const std::vector<std::string>& settings) {
    std::vector<std::pair<std::string, std::string>> chosen;
    for (const std::string& setting : settings) {
        size_t eq = setting.find('=');
        chosen.emplace_back(setting.substr(0, eq), setting.substr(eq + 1));
    }
    return run_program(run_dir(), chosen);
}

ProgramResult run_headless(const std::string& faults) {
    return run_with({"MODE13_VIDEO=headless", "MODE13_CLOCK=virtual", "MODE13_REFRESH=0", "MODE13_SOUND=off",
                     "MODE13_INPUT=" + escape_at(1), "MODE13_FAULT=" + faults});
}

bool disc_generated() { return fs::exists(fs::path(MODE13_RUN_DIR) / "mode13.cue"); }

std::string fatal(const std::string& message) { return "Fatal Error - '" + message + "'\n"; }

TEST(CdAudioProgram, EveryFailureOfTheCdStepEndsWithItsFatalMessage) {
    if (!disc_generated()) GTEST_SKIP() << "no generated content in " << MODE13_RUN_DIR;
    struct Case {
        const char* faults;
        std::string message;
    };
    const Case cases[] = {
        {"no-cd-extensions", "MSCDEX not installed!\n"},
        {"cd-version=0x0209",
         "Sorry you need MSCDEX version 2.10 or greater\n           You currently have version 2.09"},
        {"cd-version=0x0200",
         "Sorry you need MSCDEX version 2.10 or greater\n           You currently have version 2.00"},
        {"dos-alloc-fail=1", "r/p alloc table mem failed!"},
        {"cd-devlist", "MSCDEX Couldn't get Devlist !"},
        {"dos-alloc-fail=3", "r/p alloc letters mem failed"},
        {"dpmi-call", "dpmi intr trans failed"},
        {"dos-alloc-fail=2", "dpmi intr trans failed"},
        {"zero-selector", "Abandon Ship !!!!"},
        {"dos-alloc-fail=5", "buffer alloc\n"},
        {"dos-alloc-fail=6", "io_hdr alloc\n"},
        {"no-disc", "ioctl (3) failed error code 8102\n"},
    };
    for (const Case& c : cases) {
        ProgramResult run = run_headless(c.faults);
        EXPECT_EQ(run.exit_code, 1) << c.faults;
        EXPECT_EQ(run.err, fatal(c.message)) << c.faults;
    }
}

// The heap copies of the drive lists are the first heap allocations after the many of
// loading, whose number depends on the content: the first refused allocation that gives
// the device list's message is found by trying each in turn.
TEST(CdAudioProgram, RefusedHeapCopiesOfTheDriveListsEndWithTheirMessages) {
    if (!disc_generated()) GTEST_SKIP() << "no generated content in " << MODE13_RUN_DIR;
    const int most = 5000;
    int found = 0;
    for (int k = 1; k <= most && !found; ++k)
        if (run_headless("heap-fail=" + std::to_string(k)).err == fatal("Dev Table malloc failed")) found = k;
    ASSERT_NE(found, 0) << "no refused heap allocation among the first " << most << " gave the message";
    ProgramResult letters = run_headless("heap-fail=" + std::to_string(found + 1));
    EXPECT_EQ(letters.exit_code, 1);
    EXPECT_EQ(letters.err, fatal("Drv Letters malloc failed"));
}

ProgramResult run_with_disc(const fs::path& sheet) {
    return run_with({"MODE13_VIDEO=headless", "MODE13_CLOCK=virtual", "MODE13_REFRESH=0", "MODE13_SOUND=off",
                     "MODE13_INPUT=" + escape_at(1), "MODE13_DISC=" + sheet.string()});
}

// The show's own message is all it says; the machine's one line before it names the file
// that failed and why, and nothing more is printed.
TEST(CdAudioProgram, MissingOrMalformedDiscMeansNoDiscInTheDrive) {
    if (!disc_generated()) GTEST_SKIP() << "no generated content in " << MODE13_RUN_DIR;
    fs::path folder = program_scratch_folder() / "discs";
    fs::create_directories(folder / "inner");
    fs::create_directories(folder / "folder.cue");
    std::ofstream(folder / "outside.bin", std::ios::binary) << std::string(2352 * 4, '\1');
    ASSERT_EQ(mkfifo((folder / "fifo.cue").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder / "fifo.wav").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder / "fifo.bin").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* sheet;
        std::string reason;
    };
    const std::string at = folder.string() + "/";
    const Case cases[] = {
        {"missing.cue", nullptr, at + "missing.cue: missing"},
        {"folder.cue", nullptr, at + "folder.cue: a directory, not a file"},
        {"fifo.cue", nullptr, at + "fifo.cue: not a regular file"},
        {"garbled.cue", "FILE \"outside.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:61:00\n",
         at + "garbled.cue: line 3: INDEX needs a number from 0 to 99 and mm:ss:ff"},
        {"inner/escaping.cue", "FILE \"../outside.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         at + "inner/escaping.cue: file name not allowed: ../outside.bin"},
        {"no-file.cue", "FILE \"absent.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         at + "absent.bin: missing"},
        {"fifo-wave.cue", "FILE \"fifo.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         at + "fifo.wav: not a regular file"},
        {"fifo-bin.cue", "FILE \"fifo.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         at + "fifo.bin: not a regular file"},
        // A track without an index: the CUE library refuses the sheet.
        {"refused.cue", "FILE \"outside.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n",
         at + "refused.cue: refused by the CUE library"},
    };
    for (const Case& c : cases) {
        if (c.sheet) std::ofstream(folder / c.name) << c.sheet;
        ProgramResult run = run_with_disc(folder / c.name);
        EXPECT_EQ(run.exit_code, 1) << c.name;
        EXPECT_EQ(run.err,
                  "mode13: no disc in the drive: " + c.reason + "\n" + fatal("ioctl (3) failed error code 8102\n"))
            << c.name;
        EXPECT_EQ(run.out, "") << c.name;
    }
}

// The generated sheet with its last line end taken off plays as it is; a disc whose track 3
// is missing or holds data plays on without music, as the show does, after the machine's line.
TEST(CdAudioProgram, SheetWithoutFinalLineEndPlaysAndDiscWithoutTrack3IsNamed) {
    if (!disc_generated()) GTEST_SKIP() << "no generated content in " << MODE13_RUN_DIR;
    fs::path folder = program_scratch_folder() / "sheets";
    fs::create_directories(folder);
    std::string generated = read_whole(run_dir() / "mode13.cue");
    while (!generated.empty() && (generated.back() == '\n' || generated.back() == '\r')) generated.pop_back();
    fs::create_symlink(run_dir() / "mode13.bin", folder / "mode13.bin");
    auto sheet = [&](const char* name, const std::string& text) {
        std::ofstream(folder / name) << text;
        return folder / name;
    };
    ProgramResult played = run_with_disc(sheet("unended.cue", generated));
    EXPECT_EQ(played.exit_code, 0);
    EXPECT_EQ(played.err, "");

    const std::string rel = "mode13.bin";
    const char* names[] = {"two-tracks.cue", "data-track-3.cue"};
    const std::string texts[] = {
        "FILE \"" + rel + "\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:06:00\n",
        "FILE \"" + rel +
            "\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:06:00\n"
            " TRACK 03 MODE1/2352\n  INDEX 01 00:14:00\n",
    };
    for (int i = 0; i < 2; ++i) {
        fs::path path = sheet(names[i], texts[i]);
        ProgramResult run = run_with_disc(path);
        EXPECT_EQ(run.exit_code, 0) << names[i];
        EXPECT_EQ(run.err,
                  "mode13: " + path.string() + ": the disc has no audio track 3, so the show plays without music\n")
            << names[i];
    }
}

TEST(CdAudioProgram, ChangedDiscIsNoFailure) {
    if (!disc_generated()) GTEST_SKIP() << "no generated content in " << MODE13_RUN_DIR;
    for (const char* faults : {"", "disc-changed"}) {
        ProgramResult run = run_headless(faults);
        EXPECT_EQ(run.exit_code, 0) << faults;
        EXPECT_EQ(run.err, "") << faults;
    }
}

// An X server of the test's own, on a free display number.
struct VirtualScreen {
    pid_t pid = -1;
    std::string name;
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c;
        while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        name = ":" + number;
        return !number.empty();
    }
    ~VirtualScreen() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

std::vector<int16_t> samples_of(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Where track 3 begins in the generated disc's BINARY file, counted in 16-bit samples.
bool track3_first_sample(size_t* sample) {
    std::string sheet = read_whole(fs::path(MODE13_RUN_DIR) / "mode13.cue");
    size_t track = sheet.find("TRACK 03");
    if (track == std::string::npos) return false;
    size_t index = sheet.find("INDEX 01", track);
    int m = 0, s = 0, f = 0;
    if (index == std::string::npos || std::sscanf(sheet.c_str() + index, "INDEX 01 %d:%d:%d", &m, &s, &f) != 3)
        return false;
    *sample = static_cast<size_t>((m * 60 + s) * 75 + f) * 588 * 2;
    return true;
}

TEST(CdAudioProgram, WindowRunStreamsTrack3FromItsStartToTheSoundDevice) {
    if (!disc_generated()) GTEST_SKIP() << "no generated content in " << MODE13_RUN_DIR;
    if (system("command -v Xvfb > /dev/null") != 0) GTEST_SKIP() << "Xvfb is needed";
    VirtualScreen screen;
    ASSERT_TRUE(screen.start());
    fs::path audio = program_scratch_folder() / "audio.raw";
    fs::remove(audio);
    ProgramResult run = run_with({"DISPLAY=" + screen.name, "MODE13_VIDEO=window", "MODE13_CLOCK=real",
                                  "MODE13_SOUND=on", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.string(),
                                  "MODE13_INPUT=" + escape_at(250)});
    EXPECT_EQ(run.exit_code, 0);
    // SDL's disk driver announces itself; the machine and the show say nothing.
    EXPECT_EQ(run.err.find("mode13:"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Fatal Error"), std::string::npos) << run.err;

    // What reached the device: silence while the track is paused, then track 3 from its
    // first sample, as the disc image holds it.
    std::vector<int16_t> heard = samples_of(read_whole(audio));
    std::vector<int16_t> image = samples_of(read_whole(fs::path(MODE13_RUN_DIR) / "mode13.bin"));
    size_t track3 = 0;
    ASSERT_TRUE(track3_first_sample(&track3));
    ASSERT_LT(track3, image.size());

    size_t first_heard = 0;
    while (first_heard < heard.size() && heard[first_heard] == 0) ++first_heard;
    size_t first_in_track = track3;
    while (first_in_track < image.size() && image[first_in_track] == 0) ++first_in_track;
    ASSERT_LT(first_heard, heard.size()) << "nothing was heard";
    size_t leading_silence = first_in_track - track3;
    ASSERT_GE(first_heard, leading_silence);
    size_t n = std::min(heard.size() - first_heard, image.size() - first_in_track);
    n = std::min<size_t>(n, 44100);
    ASSERT_GT(n, 4410u) << "at least a tenth of a second played";
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(heard[first_heard + i], image[first_in_track + i]) << i;
}

// The samples of a WAVE file's data chunk (16-bit stereo, interleaved).
std::vector<int16_t> wave_samples(const std::string& file) {
    size_t at = 12;
    while (at + 8 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (file.compare(at, 4, "data") == 0)
            return samples_of(file.substr(at + 8, std::min<size_t>(size, file.size() - at - 8)));
        at += 8 + size + (size & 1);
    }
    return {};
}

TEST(CdAudioProgram, HeadlessRecordingTakesTrack3FromTheResumeAndNothingBefore) {
    if (!disc_generated()) GTEST_SKIP() << "no generated content in " << MODE13_RUN_DIR;
    fs::path record = program_scratch_folder() / "record";
    fs::remove_all(record);
    fs::path log = program_scratch_folder() / "frames.log";
    ProgramResult run = run_with({"MODE13_VIDEO=headless", "MODE13_CLOCK=virtual",
                                  "MODE13_RECORD=" + record.string() + "/", "MODE13_FRAME_LOG=" + log.string(),
                                  "MODE13_INPUT=" + escape_at(400)});
    ASSERT_EQ(run.exit_code, 0) << run.err;

    // The timeline resumes the track, waits 97 ticks, takes its origin and waits 20 more:
    // phase 1's first frame tells when the resume was.
    std::istringstream frames(read_whole(log));
    unsigned number = 0, ticks = 0, phase = 0, first_phase1_ticks = 0;
    std::string hash;
    while (frames >> number >> ticks >> phase >> hash)
        if (phase == 1) {
            first_phase1_ticks = ticks;
            break;
        }
    ASSERT_GE(first_phase1_ticks, 117u);
    double resumed_at = (first_phase1_ticks - 117) / 100.0;

    std::vector<int16_t> taken = wave_samples(read_whole(record / "sound.wav"));
    std::vector<int16_t> image = samples_of(read_whole(fs::path(MODE13_RUN_DIR) / "mode13.bin"));
    size_t track3 = 0;
    ASSERT_TRUE(track3_first_sample(&track3));
    ASSERT_LT(track3 + 44100 * 2, image.size());

    // Where the track's first two seconds stand in the recording.
    auto start = std::search(taken.begin(), taken.end(), image.begin() + track3,
                             image.begin() + track3 + 2 * 44100 * 2);
    ASSERT_NE(start, taken.end()) << "track 3 from its start is not in the recording";
    size_t start_sample = static_cast<size_t>(start - taken.begin());
    EXPECT_EQ(start_sample % 2, 0u) << "left and right swapped";
    for (size_t i = 0; i < start_sample; ++i) ASSERT_EQ(taken[i], 0) << "sound before the resume, sample " << i;
    EXPECT_NEAR(start_sample / 2 / 44100.0, resumed_at, 0.03);
    // The recording runs on with the track until Escape at 4 s.
    EXPECT_GT(taken.size() - start_sample, size_t{3 * 44100 * 2});
}

}  // namespace
