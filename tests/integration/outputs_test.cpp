// The run's outputs when something stands in their way: a FIFO, a device or a folder in an
// output's place, two outputs of one file, a file-size limit, a signal to end the run, an
// ffmpeg that stalls, stops, is killed or is not what the PATH says, a CUE sheet whose trial
// parse never ends, and a contact sheet of a great many frames. Each must end with its exit
// code and a message naming the file, never hang, and leave no process behind.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "recording_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& holds, std::chrono::milliseconds within) {
    auto until = std::chrono::steady_clock::now() + within;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

uintmax_t size_of(const fs::path& file) {
    std::error_code missing;
    uintmax_t size = fs::file_size(file, missing);
    return missing ? 0 : size;
}

// A process that is there and not a zombie.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::vector<pid_t> children_of(pid_t pid) {
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; list >> child;) children.push_back(child);
    return children;
}

// A WAVE file whose header tells its true length: the RIFF size and the data chunk's.
bool wave_header_is_true(const fs::path& file) {
    std::string bytes = read_file(file);
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || u32(4) + 8 != bytes.size()) return false;
    for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4))
        if (bytes.compare(at, 4, "data") == 0) return at + 8 + u32(at + 4) == bytes.size() && u32(at + 4) > 0;
    return false;
}

// Pictures a video holds, counted by decoding it; 0 when it cannot be read.
int decoded_pictures(const fs::path& video) {
    std::string counted = command_output(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
        "-of default=nw=1:nk=1 " +
        video.string());
    return std::atoi(counted.c_str());
}

class Outputs : public Recording {
protected:
    // A folder holding an ffmpeg of the test's own: a shell script with this body.
    fs::path fake_ffmpeg(const std::string& name, const std::string& body) {
        fs::path folder = scratch / name;
        fs::create_directories(folder);
        write_file(folder / "ffmpeg", "#!/bin/sh\n" + body);
        fs::permissions(folder / "ffmpeg", fs::perms::owner_all);
        return folder;
    }
    std::string path_with(const fs::path& first) {
        const char* path = std::getenv("PATH");
        return first.string() + ":" + (path ? path : "/usr/bin:/bin");
    }
};

// Opened without waiting and refused at once: a FIFO with no reader would hold the run up
// for ever, and a FIFO, a device or a folder is not where an output can be kept.
TEST_F(Outputs, AFifoADeviceOrAFolderInAnOutputsPlaceIsRefusedWith74AtOnce) {
    for (const char* fifo : {"log.fifo", "journal.fifo", "sheet.png", "video.mp4"})
        ASSERT_EQ(::mkfifo((scratch / fifo).c_str(), 0600), 0);
    fs::create_directories(scratch / "frames");
    ASSERT_EQ(::mkfifo((scratch / "frames" / "sound.wav").c_str(), 0600), 0);
    fs::create_directories(scratch / "frames2");
    ASSERT_EQ(::mkfifo((scratch / "frames2" / "frame-000001.png").c_str(), 0600), 0);
    fs::create_directories(scratch / "log.d");
    struct Case {
        const char* setting;
        fs::path value;
        fs::path named;
    };
    const Case cases[] = {
        {"MODE13_FRAME_LOG", scratch / "log.fifo", scratch / "log.fifo"},
        {"MODE13_JOURNAL", scratch / "journal.fifo", scratch / "journal.fifo"},
        {"MODE13_CONTACT_SHEET", scratch / "sheet.png", scratch / "sheet.png"},
        {"MODE13_RECORD", scratch / "video.mp4", scratch / "video.mp4"},
        {"MODE13_RECORD", scratch / "frames/", scratch / "frames" / "sound.wav"},
        {"MODE13_RECORD", scratch / "frames2/", scratch / "frames2" / "frame-000001.png"},
        {"MODE13_FRAME_LOG", "/dev/full", "/dev/full"},
        {"MODE13_FRAME_LOG", scratch / "log.d", scratch / "log.d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + "=" + c.value.string());
        ProgramResult result = run({{c.setting, c.value.string()}, {"MODE13_INPUT", escape_at(400)}},
                                   {.deadline = 60s});
        ASSERT_FALSE(result.hung);
        EXPECT_EQ(result.exit_code, 74) << result.err;
        EXPECT_NE(result.err.find(c.named.string()), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
    }
}

// Refused before the show starts, so that neither is lost: under two spellings, through
// links, a file of a recording's folder, and an output over a file the run reads.
TEST_F(Outputs, TwoOutputsOfOneFileOrAnOutputOverAnInputAreRefusedWith64BeforeTheShow) {
    fs::path journal = scratch / "run.journal";
    ASSERT_EQ(run({{"MODE13_INPUT", escape_at(200)}, {"MODE13_JOURNAL", journal.string()}}).exit_code, 0);
    const std::string journal_text = read_file(journal);
    write_file(scratch / "kept.txt", "kept");
    fs::create_symlink(scratch / "kept.txt", scratch / "link.txt");
    fs::create_hard_link(scratch / "kept.txt", scratch / "hard.txt");
    fs::create_directories(scratch / "sub");
    const std::string k = (scratch / "k.mp4").string(), kept = (scratch / "kept.txt").string();
    const std::string script = escape_at(100);
    struct Case {
        const char* name;
        Settings settings;
    };
    const Case cases[] = {
        {"video and frame log", {{"MODE13_RECORD", k}, {"MODE13_FRAME_LOG", k}}},
        {"journal and frame log, spelt apart",
         {{"MODE13_JOURNAL", kept}, {"MODE13_FRAME_LOG", (scratch / "sub" / ".." / "kept.txt").string()}}},
        {"contact sheet and frame log",
         {{"MODE13_CONTACT_SHEET", (scratch / "s.png").string()}, {"MODE13_FRAME_LOG", (scratch / "s.png").string()}}},
        {"through a link", {{"MODE13_JOURNAL", kept}, {"MODE13_FRAME_LOG", (scratch / "link.txt").string()}}},
        {"through a hard link", {{"MODE13_JOURNAL", kept}, {"MODE13_FRAME_LOG", (scratch / "hard.txt").string()}}},
        {"a recording's sound",
         {{"MODE13_RECORD", (scratch / "frames/").string()},
          {"MODE13_FRAME_LOG", (scratch / "frames" / "sound.wav").string()}}},
        {"a recording's frame",
         {{"MODE13_RECORD", (scratch / "frames/").string()},
          {"MODE13_JOURNAL", (scratch / "frames" / "frame-000002.png").string()}}},
        {"the journal replayed", {{"MODE13_REPLAY", journal.string()}, {"MODE13_FRAME_LOG", journal.string()}}},
        {"the input script", {{"MODE13_INPUT", script}, {"MODE13_FRAME_LOG", script}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings = c.settings;
        bool scripted = false;
        for (const auto& [name, value] : settings)
            scripted = scripted || name == "MODE13_INPUT" || name == "MODE13_REPLAY";
        if (!scripted) settings.emplace_back("MODE13_INPUT", script);
        ProgramResult result = run(settings);
        EXPECT_EQ(result.exit_code, 64) << result.err;
        EXPECT_EQ(result.out, "") << "the show did not start";
        EXPECT_NE(result.err.find("name the same file"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_TRUE(read_file(journal) == journal_text) << "the journal replayed was written over";
    EXPECT_EQ(read_file(scratch / "kept.txt"), "kept");
}

// A file past the size limit: the write fails (no SIGXFSZ ends the program) and the run
// ends as lost output, naming the file.
TEST_F(Outputs, AFileSizeLimitEndsTheRunWith74NamingTheFile) {
    struct Case {
        const char* setting;
        fs::path value;
        long limit;
        std::string named;
    };
    const Case cases[] = {
        {"MODE13_FRAME_LOG", scratch / "frames.log", 1000, "the frame log " + (scratch / "frames.log").string()},
        {"MODE13_RECORD", scratch / "frames/", 1000, (scratch / "frames").string() + "/"},
        {"MODE13_JOURNAL", scratch / "run.journal", 1000, "the journal " + (scratch / "run.journal").string()},
        {"MODE13_CONTACT_SHEET", scratch / "sheet.png", 5000, "the contact sheet " + (scratch / "sheet.png").string()},
        {"MODE13_RECORD", scratch / "video.mkv", 100000, "cannot record " + (scratch / "video.mkv").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + "=" + c.value.string());
        ProgramResult result = run({{c.setting, c.value.string()}, {"MODE13_INPUT", escape_at(600)}},
                                   {.file_size = c.limit});
        EXPECT_EQ(result.signal, 0) << "ended by a signal";
        EXPECT_EQ(result.exit_code, 74) << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    }
}

// SIGINT and SIGTERM end the run as its end does: every output closed whole, then 130 or
// 143. A PNG recording's sound has a header that tells its length, a video plays, and the
// journal replays the frames of the run up to where it was stopped.
TEST_F(Outputs, SigintOrSigtermClosesEveryOutputWholeAndExits130Or143) {
    if (!have("ffprobe")) GTEST_SKIP() << "ffprobe is needed to look at the video";
    struct Case {
        const char* name;
        int signal;
        Settings settings;
    };
    const fs::path frames = scratch / "frames/", journal = scratch / "run.journal";
    const Case cases[] = {
        {"frames, sound and journal",
         SIGINT,
         {{"MODE13_RECORD", frames.string()}, {"MODE13_JOURNAL", journal.string()}}},
        {"video", SIGTERM, {{"MODE13_RECORD", (scratch / "show.mp4").string()}, {"MODE13_RECORD_SCALE", "1"}}},
        {"exact video",
         SIGINT,
         {{"MODE13_RECORD", (scratch / "show.mkv").string()},
          {"MODE13_RECORD_QUALITY", "exact"},
          {"MODE13_RECORD_SCALE", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path log = scratch / (std::string(c.name) + ".log");
        Settings settings = c.settings;
        settings.emplace_back("MODE13_FRAME_LOG", log.string());
        settings.emplace_back("MODE13_DISC", disc);
        RunningProgram program(MODE13_BINARY, {}, run_dir(), settings);
        // Well into the show: a few hundred frames logged.
        ASSERT_TRUE(eventually([&] { return size_of(log) > 8000; }, 120s));
        ::kill(program.pid(), c.signal);
        ProgramResult result = program.wait();
        ASSERT_EQ(result.signal, 0) << "killed by its signal\n" << result.err;
        EXPECT_EQ(result.exit_code, 128 + c.signal) << result.err;
        EXPECT_NE(result.err.find(c.signal == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"), std::string::npos)
            << result.err;
        std::vector<LoggedFrame> live = read_frame_log(log);
        EXPECT_GT(live.size(), 200u);
        for (const auto& [name, value] : c.settings) {
            if (name != "MODE13_RECORD") continue;
            if (value.back() == '/') {
                EXPECT_TRUE(wave_header_is_true(frames / "sound.wav"));
                EXPECT_TRUE(
                    fs::exists(frames / ("frame-" + std::string(6 - std::to_string(live.back().number).size(), '0') +
                                         std::to_string(live.back().number) + ".png")));
            } else {
                // One picture a refresh: the last frame logged came at about its time.
                EXPECT_GT(decoded_pictures(value), static_cast<int>(live.back().ticks * 0.65));
            }
        }
    }
    fs::path replayed = scratch / "replay.log";
    ProgramResult replay = run({{"MODE13_REPLAY", journal.string()}, {"MODE13_FRAME_LOG", replayed.string()}});
    EXPECT_EQ(replay.exit_code, 0) << replay.err;
    EXPECT_NE(replay.err.find("ends here, where its run was cut short"), std::string::npos) << replay.err;
    EXPECT_EQ(read_file(replayed), read_file(scratch / "frames, sound and journal.log"));
}

// A paused run hands the show no reading, yet SIGINT and SIGTERM end it at once, as they end
// a running one: its journal replays the frames it logged. Paused on the real clock at 4 s
// by its script for ten minutes, so that only the signal can end it within the deadline.
TEST_F(Outputs, SigintOrSigtermEndsAPausedRunAtOnce) {
    const fs::path script = scratch / "pause.txt";
    write_file(script, "400 pause\n60000 pause\n");
    for (int signal : {SIGINT, SIGTERM}) {
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        SCOPED_TRACE(name);
        const fs::path log = scratch / (name + ".log"), journal = scratch / (name + ".journal"),
                       replayed = scratch / (name + "-replayed.log");
        RunningProgram program(MODE13_BINARY, {}, run_dir(),
                               {{"MODE13_CLOCK", "real"},
                                {"MODE13_INPUT", script.string()},
                                {"MODE13_FRAME_LOG", log.string()},
                                {"MODE13_JOURNAL", journal.string()},
                                {"MODE13_DISC", disc}},
                               {.deadline = 60s});
        // The log's first block comes after some 150 frames, 2 s in: 3 s later the run is paused.
        ASSERT_TRUE(eventually([&] { return size_of(log) > 0; }, 50s));
        std::this_thread::sleep_for(3s);
        ::kill(program.pid(), signal);
        ProgramResult result = program.wait();
        ASSERT_FALSE(result.hung) << "the paused run did not end";
        EXPECT_EQ(result.exit_code, 128 + signal) << result.err;
        ProgramResult replay = run({{"MODE13_REPLAY", journal.string()}, {"MODE13_FRAME_LOG", replayed.string()}});
        EXPECT_EQ(replay.exit_code, 0) << replay.err;
        // The run went on to its pause at 4 s (how many frames that took depends on the build's speed).
        const std::vector<LoggedFrame> frames = read_frame_log(log);
        ASSERT_FALSE(frames.empty());
        EXPECT_GE(frames.back().ticks, 380u);
        EXPECT_EQ(read_file(replayed), read_file(log));
    }
}

// An ffmpeg killed from outside leaves a file without its end: lost output, saying so.
TEST_F(Outputs, AKilledFfmpegEndsTheRunWith74SayingTheFileIsIncomplete) {
    fs::path video = scratch / "show.mp4", log = scratch / "frames.log";
    RunningProgram program(MODE13_BINARY, {}, run_dir(),
                           {{"MODE13_RECORD", video.string()},
                            {"MODE13_RECORD_SCALE", "1"},
                            {"MODE13_FRAME_LOG", log.string()},
                            {"MODE13_DISC", disc}});
    ASSERT_TRUE(eventually([&] { return size_of(log) > 8000 && !children_of(program.pid()).empty(); }, 120s));
    for (pid_t child : children_of(program.pid())) ::kill(child, SIGKILL);
    ProgramResult result = program.wait();
    EXPECT_EQ(result.exit_code, 74) << result.err;
    EXPECT_NE(result.err.find("cannot record " + video.string() + ": ffmpeg was killed by signal 9"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("the file is incomplete"), std::string::npos) << result.err;
}

// An ffmpeg that stops without exiting is ended (TERM, then KILL when it takes no notice),
// and the run ends as lost output instead of waiting for ever.
TEST_F(Outputs, AnFfmpegThatStallsOrStopsIsEndedAndTheRunEndsWith74) {
    struct Case {
        const char* name;
        const char* body;
        const char* reason;
    };
    const Case cases[] = {
        {"reads-nothing-and-ignores-term", "echo $$ > \"$0.pid\"\ntrap '' TERM\nexec sleep 600\n",
         "ffmpeg took nothing for 10 seconds and was ended"},
        {"stops-itself", "echo $$ > \"$0.pid\"\nkill -STOP $$\n", "ffmpeg took nothing for 10 seconds and was ended"},
        {"takes-all-and-never-ends",
         "echo $$ > \"$0.pid\"\ncat <&3 >/dev/null &\ncat <&4 >/dev/null\nwait\nexec sleep 600\n",
         "ffmpeg stopped before it finished the file and was ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = fake_ffmpeg(c.name, c.body);
        fs::path video = scratch / (std::string(c.name) + ".mp4");
        ProgramResult result = run({{"MODE13_RECORD", video.string()},
                                    {"MODE13_RECORD_SCALE", "1"},
                                    {"MODE13_INPUT", escape_at(100)},
                                    {"PATH", path_with(folder)}},
                                   {.deadline = 90s});
        ASSERT_FALSE(result.hung);
        EXPECT_EQ(result.exit_code, 74) << result.err;
        EXPECT_NE(result.err.find("cannot record " + video.string() + ": " + c.reason), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("the file is incomplete"), std::string::npos) << result.err;
        pid_t fake = std::atoi(read_file(folder / "ffmpeg.pid").c_str());
        ASSERT_GT(fake, 0);
        EXPECT_FALSE(alive(fake)) << "ffmpeg was left running";
        if (alive(fake)) ::kill(fake, SIGKILL);
    }
}

// Killed outright, the program takes its ffmpeg with it.
TEST_F(Outputs, AnFfmpegNeverOutlivesTheProgram) {
    fs::path folder = fake_ffmpeg("lingers", "echo $$ > \"$0.pid\"\ntrap '' TERM\nexec sleep 600\n");
    RunningProgram program(MODE13_BINARY, {}, run_dir(),
                           {{"MODE13_RECORD", (scratch / "show.mp4").string()},
                            {"MODE13_RECORD_SCALE", "1"},
                            {"PATH", path_with(folder)},
                            {"MODE13_DISC", disc}});
    pid_t fake = 0;
    ASSERT_TRUE(eventually(
        [&] {
            fake = std::atoi(read_file(folder / "ffmpeg.pid").c_str());
            return fake > 0 && alive(fake);
        },
        60s));
    ::kill(program.pid(), SIGKILL);
    program.wait();
    EXPECT_TRUE(eventually([&] { return !alive(fake); }, 5s)) << "ffmpeg outlived the program";
    if (alive(fake)) ::kill(fake, SIGKILL);
}

// ffmpeg is looked for as the shell does: a folder named ffmpeg, or a file that may not be
// run, is passed over for the next folder of the PATH.
TEST_F(Outputs, OnlyARegularExecutableFileOnThePathIsTakenForFfmpeg) {
    fs::create_directories(scratch / "with-folder" / "ffmpeg");
    fs::create_directories(scratch / "with-plain-file");
    write_file(scratch / "with-plain-file" / "ffmpeg", "#!/bin/sh\nexit 3\n");
    struct Case {
        const char* name;
        std::string path;
        int exit_code;
    };
    const Case cases[] = {
        {"a folder before the real one", path_with(scratch / "with-folder"), 0},
        {"a file that may not be run before the real one", path_with(scratch / "with-plain-file"), 0},
        {"a folder alone", (scratch / "with-folder").string(), 69},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path video = scratch / "show.mkv";
        ProgramResult result = run({{"MODE13_RECORD", video.string()},
                                    {"MODE13_RECORD_SCALE", "1"},
                                    {"MODE13_INPUT", escape_at(100)},
                                    {"PATH", c.path}});
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        if (c.exit_code == 0) EXPECT_GT(decoded_pictures(video), 50) << "a second of pictures";
        else EXPECT_NE(result.err.find("needs ffmpeg, which is not installed"), std::string::npos) << result.err;
    }
}

// The CUE library's trial parse in a child that never ends: the sheet is refused with its
// reason when the deadline passes, and the show goes on to its message for a missing disc.
TEST_F(Outputs, ACueChildThatNeverEndsIsKilledAtItsDeadlineAndTheSheetRefused) {
    auto started = std::chrono::steady_clock::now();
    ProgramResult result = run({{"MODE13_FAULT", "cue-child-stall"}}, {.deadline = 60s});
    ASSERT_FALSE(result.hung);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("mode13: no disc in the drive: " + disc +
                              ": the CUE library did not finish reading it within 2 seconds\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Fatal Error - 'ioctl (3) failed error code 8102"), std::string::npos) << result.err;
}

// At a thousand refreshes a second a phase is thousands of frames; the sheet keeps a bounded
// number of them (1,024 of 65,000 bytes), however many the phase has. Phase 5 begins at tick
// 1538 and lasts 10 s: 10,000 frames by the escape, half of which a sheet once kept.
TEST_F(Outputs, AContactSheetOfAThousandFramesASecondKeepsFewOfThem) {
    // Under the address sanitizer, memory freed is held back for a while: not here.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string no_quarantine = std::string(sanitizer ? sanitizer : "") + ":quarantine_size_mb=0";
    Settings settings = {
        {"MODE13_REFRESH", "1000"}, {"MODE13_INPUT", escape_at(2500)}, {"ASAN_OPTIONS", no_quarantine}};
    ProgramResult without = run(settings);
    ASSERT_EQ(without.exit_code, 0) << without.err;
    settings.emplace_back("MODE13_CONTACT_SHEET", (scratch / "sheet.png").string());
    ProgramResult with = run(settings);
    ASSERT_EQ(with.exit_code, 0) << with.err;
    EXPECT_LT(with.peak_memory_kb - without.peak_memory_kb, 100 * 1024);
}

}  // namespace
