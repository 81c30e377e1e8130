// The show in a window under a virtual X server: the title says the phase, the show time and
// the pause; Space pauses and resumes; Page Down goes on from the next phase exactly as a run
// from that start phase does, the window staying on the screen meanwhile.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "host/phase_jump.h"
#include "host/window_title.h"
#include "host_test_support.h"
#include "virtual_screen.h"
#include "x_window_close.h"

namespace {

TEST(WindowTitle, NamesThePhaseTheShowTimeTheLookAndThePause) {
    struct Case {
        int phase;
        uint32_t ticks;
        bool crt, paused;
        const char* title;
    };
    const Case cases[] = {
        {0, 0, false, false, "mode13"},
        {0, 90, false, true, "mode13 - paused"},
        {0, 90, true, false, "mode13 - crt look"},
        {1, 350, false, false, "mode13 - phase 1 of 34 - 0:03"},
        {14, 8999, false, false, "mode13 - phase 14 of 34 - 1:29"},
        {14, 8999, false, true, "mode13 - phase 14 of 34 - 1:29 - paused"},
        {14, 8999, true, true, "mode13 - phase 14 of 34 - 1:29 - crt look - paused"},
        {34, 32900, false, false, "mode13 - phase 34 of 34 - 5:29"},
        {34, 60100, false, false, "mode13 - phase 34 of 34 - 10:01"},
        {35, 33000, false, false, "mode13"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(machine::host::window_title(c.phase, c.ticks, c.crt, c.paused), c.title);
}

// A jump starts the program again with its arguments, its time of day, the phase and the look:
// these take the place of the same options given before, so that the arguments stay the
// user's own plus three, however many jumps were made.
TEST(PhaseJump, RestartArgumentsAreTheUsersOwnAndOneTimePhaseAndLook) {
    using Arguments = std::vector<std::string>;
    struct Case {
        Arguments given;
        int time_of_day, phase;
        bool crt;
        Arguments started;
    };
    const Case cases[] = {
        {{"mode13"}, 12 * 3600, 14, false, {"mode13", "--time=12:00:00", "--start-phase=14", "--look=sharp"}},
        {{"mode13", "--scale=3", "--start-phase=20", "--input", "keys.txt", "--look=sharp"},
         9 * 3600 + 22 * 60 + 1,
         0,
         true,
         {"mode13", "--scale=3", "--input", "keys.txt", "--time=09:22:01", "--start-phase=", "--look=crt"}},
        {{"mode13", "--time", "08:00:00", "--frame-log=--time=x"},
         8 * 3600,
         2,
         false,
         {"mode13", "--time", "08:00:00", "--frame-log=--time=x", "--time=08:00:00", "--start-phase=2", "--look=sharp"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(machine::host::restart_arguments(c.given, c.time_of_day, c.phase, c.crt), c.started) << c.given.back();

    Arguments arguments{"mode13", "--frame-log=log.txt"};
    for (int jump = 1; jump <= 50; ++jump)
        arguments = machine::host::restart_arguments(arguments, 12 * 3600, jump % 34, jump % 2 == 0);
    EXPECT_EQ(arguments, (Arguments{"mode13", "--frame-log=log.txt", "--time=12:00:00", "--start-phase=16",
                                    "--look=crt"}));
}

#ifdef MODE13_PROGRAM

struct LoggedFrame {
    std::string number, ticks, hash;
    int phase = 0;
    bool operator==(const LoggedFrame&) const = default;
};

std::vector<LoggedFrame> read_log(const std::string& path) {
    std::vector<LoggedFrame> frames;
    std::istringstream lines(host_test::read_text_file(path));
    LoggedFrame f;
    while (lines >> f.number >> f.ticks >> f.phase >> f.hash) frames.push_back(f);
    return frames;
}

class ShowWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(run_folder + "/mode13.cue")) GTEST_SKIP() << "no generated content in " << run_folder;
        if (host_test::run_command("command -v Xvfb").exit_code != 0) GTEST_SKIP() << "Xvfb is needed";
        std::string why;
        if (!screen.start(&why)) GTEST_SKIP() << why;
        folder = host_test::scratch_folder("show-window");
    }
    void TearDown() override {
        if (show > 0) {
            ::kill(show, SIGKILL);
            ::waitpid(show, nullptr, 0);
        }
    }

    // Starts the show in a window on the virtual clock, steered by the script, logging frames
    // into the scratch folder, where it is started (it finds the show's files by itself), the
    // names given relatively as a user would.
    void start_show(const std::string& script, const std::string& log_name) {
        host_test::write_text_file(folder + "keys.txt", script);
        show = ::fork();
        if (show == 0) {
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            std::freopen("/dev/null", "w", stdout);
            ::setenv("DISPLAY", screen.name.c_str(), 1);
            ::execl(MODE13_PROGRAM, "mode13", "--video=window", "--clock=virtual", "--scale=2", "--sound=off",
                    "--input=keys.txt", ("--frame-log=" + log_name).c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(show, 0);
    }
    // Waits until the show's window has a title for which `wanted` holds; that title.
    template <typename Wanted>
    std::string wait_for_title(Wanted wanted) {
        std::string title;
        for (int attempt = 0; attempt < 300 && !wanted(title); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            title = host_test::window_title_starting(screen.name, "mode13");
        }
        return title;
    }
    // Waits for the show to end; its exit code, or -1.
    int wait_for_end() {
        int status = 0;
        for (int attempt = 0; attempt < 300; ++attempt) {
            if (::waitpid(show, &status, WNOHANG) == show) {
                show = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    const std::string run_folder = MODE13_RUN_FOLDER;
    VirtualScreen screen;
    std::string folder;
    pid_t show = -1;
};

auto ends_paused = [](const std::string& title) { return title.ends_with(" - paused"); };

// Paused by its script at two moments, the title names the phase and the show time then;
// Space resumes the show, which goes on to the script's next pause; closing the window ends it
// cleanly, also while paused.
TEST_F(ShowWindow, ThePausedTitleNamesThePhaseAndTheShowTime) {
    struct Moment {
        const char* script;
        const char* title;
    };
    const Moment moments[] = {
        {"350 pause\n3000 pause\n", "mode13 - phase 1 of 34 - 0:03 - paused"},
        {"8850 pause\n", "mode13 - phase 13 of 34 - 1:28 - paused"},
    };
    for (const Moment& m : moments) {
        std::string log = folder + "paused.txt";
        start_show(m.script, "paused.txt");
        std::string first = wait_for_title(ends_paused);
        EXPECT_EQ(first, m.title);
        if (first == moments[0].title) {
            ASSERT_TRUE(host_test::send_key_to_window_named(screen.name, "mode13", host_test::XK_space_symbol, false));
            // The script's ticks count the time paused: the next pause comes earlier in the show.
            std::string next = wait_for_title([&](const std::string& t) { return ends_paused(t) && t != first; });
            EXPECT_EQ(next.rfind("mode13 - phase ", 0), 0u) << next;
            EXPECT_TRUE(ends_paused(next)) << next;
        }
        ASSERT_TRUE(host_test::close_window_named(screen.name, "mode13"));
        EXPECT_EQ(wait_for_end(), 0) << m.script;
        // The log has no gap in the show's clock at the pause: ticks step as before it.
        std::vector<LoggedFrame> frames = read_log(log);
        ASSERT_GT(frames.size(), 100u);
        for (size_t i = 100; i < frames.size(); ++i)
            EXPECT_LE(std::stoul(frames[i].ticks) - std::stoul(frames[i - 1].ticks), 2u) << m.script << " frame " << i;
    }
}

// Paused in phase 13, Page Down goes on from phase 14's first frame: from there the frame log
// is that of a run started at phase 14, line for line. A window is on the screen all the time,
// and the new one has the old one's place and size. Page Up then goes back to phase 16.
TEST_F(ShowWindow, PageDownFromPhase13GoesOnAsARunFromPhase14) {
    // The second pause holds the new run in phase 17, where the test looks at its window.
    const std::string script = "8850 pause\n11500 pause\n";
    std::string log = folder + "jumped.txt";
    start_show(script, "jumped.txt");
    ASSERT_EQ(wait_for_title(ends_paused), "mode13 - phase 13 of 34 - 1:28 - paused");
    int x0, y0, width0, height0;
    ASSERT_TRUE(host_test::window_geometry_named(screen.name, "mode13", &x0, &y0, &width0, &height0));
    ASSERT_TRUE(host_test::send_key_to_window_named(screen.name, "mode13", host_test::XK_Page_Down_symbol, false));

    // Looked at every 20 ms until the new run is paused in its phase.
    bool always_a_window = true;
    std::string title;
    for (int attempt = 0; attempt < 1000 && !(title.find("phase 17") != std::string::npos && ends_paused(title));
         ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        title = host_test::window_title_starting(screen.name, "mode13");
        if (title.empty()) always_a_window = false;
    }
    ASSERT_EQ(title, "mode13 - phase 17 of 34 - 1:55 - paused");
    // Started again, the program keeps its name (for ps, top and pkill).
    EXPECT_EQ(host_test::read_text_file("/proc/" + std::to_string(show) + "/comm"), "mode13\n");
    EXPECT_TRUE(always_a_window) << "the screen had no window of the show for a moment";
    int x, y, width, height;
    ASSERT_TRUE(host_test::window_geometry_named(screen.name, "mode13", &x, &y, &width, &height));
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    EXPECT_EQ(width, width0);
    EXPECT_EQ(height, height0);

    // Page Up from phase 17 goes back to the start of phase 16, and on to the same pause, in
    // a window of its own (the old one gone).
    std::vector<host_test::NamedWindow> windows = host_test::windows_starting(screen.name, "mode13");
    ASSERT_EQ(windows.size(), 1u);
    unsigned long old_window = windows.front().id;
    ASSERT_TRUE(host_test::send_key_to_window_named(screen.name, "mode13", host_test::XK_Page_Up_symbol, false));
    for (int attempt = 0; attempt < 500; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        windows = host_test::windows_starting(screen.name, "mode13");
        if (windows.size() == 1 && windows.front().id != old_window && ends_paused(windows.front().title)) break;
    }
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_NE(windows.front().id, old_window);
    EXPECT_EQ(windows.front().title, "mode13 - phase 17 of 34 - 1:55 - paused");
    ASSERT_TRUE(host_test::close_window_named(screen.name, "mode13"));
    EXPECT_EQ(wait_for_end(), 0) << "the program started by the test ends as the newest run";

    // The same script, headless from phase 14 (the first pause falls into its unseen run).
    std::string reference_log = folder + "from-14.txt";
    auto reference = host_test::run_command("cd " + run_folder + " && " MODE13_PROGRAM
                                            " --video=headless --sound=off --start-phase=14 --input=" +
                                            folder + "keys.txt --frame-log=" + reference_log);
    ASSERT_EQ(reference.exit_code, 0) << reference.output;
    std::vector<LoggedFrame> jumped = read_log(log), from_14 = read_log(reference_log);
    size_t first = 0;
    while (first < jumped.size() && jumped[first].phase < 14) ++first;
    ASSERT_GT(first, 0u);
    EXPECT_EQ(jumped[first - 1].phase, 13) << "the run before the jump ended in phase 13";
    // The run after Page Up begins with phase 16's first frame.
    size_t second = first;
    while (second < jumped.size() && jumped[second].phase >= jumped[second - 1].phase) ++second;
    ASSERT_LT(second, jumped.size()) << "no run after Page Up in the log";
    EXPECT_EQ(jumped[second - 1].phase, 17);
    EXPECT_EQ(jumped[second], from_14[std::find_if(from_14.begin(), from_14.end(),
                                                   [](const LoggedFrame& f) { return f.phase == 16; }) -
                                      from_14.begin()])
        << "phase 16's first frame";
    std::vector<LoggedFrame> after(jumped.begin() + static_cast<long>(first), jumped.begin() + static_cast<long>(second));
    ASSERT_GT(after.size(), 500u);
    ASSERT_GE(from_14.size(), after.size());
    EXPECT_EQ(after.front(), from_14.front()) << "phase 14's first frame";
    EXPECT_TRUE(std::equal(after.begin(), after.end(), from_14.begin())) << "the frames after the jump";
}

#endif

}  // namespace
