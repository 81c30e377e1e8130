// The host window under a virtual X server: it is 4:3 (or square), shows the display's
// colours where they belong, and turns host keys and a closed window into console bytes.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "devices/display.h"
#include "host/crt_look.h"
#include "host/window.h"
#include "host_test_support.h"
#include "machine.h"
#include "platform/dos.h"
#include "platform/kit2d.h"
#include "platform/rtl.h"
#include "dos/clock.h"
#include "virtual_screen.h"
#include "x_window_close.h"

namespace {

namespace display = machine::display;

struct Box {
    int x0 = width_limit, y0 = width_limit, x1 = -1, y1 = -1;
    static constexpr int width_limit = 1 << 20;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// Where the screen is not black: the picture, which uses no black.
Box lit_box(const std::vector<uint8_t>& rgb, const VirtualScreen& screen) {
    Box b;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const uint8_t* p = &rgb[(y * screen.width + x) * 3];
            if (p[0] | p[1] | p[2]) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
        }
    return b;
}

uint8_t widen(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

class Window : public ::testing::Test {
protected:
    explicit Window(int screen_width = 1024, int screen_height = 768) : screen(screen_width, screen_height) {}
    void SetUp() override {
        std::string why;
        if (host_test::run_command("command -v Xvfb && command -v import && command -v convert").exit_code != 0)
            GTEST_SKIP() << "Xvfb and ImageMagick are needed";
        if (!screen.start(&why)) GTEST_SKIP() << why;
        ::setenv("DISPLAY", screen.name.c_str(), 1);
        folder = host_test::scratch_folder("window");
    }
    void TearDown() override { machine::stop_machine(); }

    // Four quadrants of four colours, none of them black.
    void draw_quadrants() {
        const uint8_t colours[] = {63, 0, 0, 0, 63, 0, 0, 0, 63, 63, 63, 32};
        display::write_dac(1, 4, colours);
        for (int y = 0; y < display::height; ++y)
            for (int x = 0; x < display::width; ++x)
                display::memory()[y * display::width + x] = static_cast<uint8_t>(1 + (x >= 160) + 2 * (y >= 100));
        display::complete_frame();
    }

    VirtualScreen screen;
    std::string folder;
};

// One window a test, as the program opens one window a run: each case runs in a process of
// its own under ctest.
struct AspectCase {
    const char* aspect;
    int width, height;  // at scale 2
};

class WindowAspect : public Window, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(WindowAspect, ShowsThePictureAtItsAspectWithItsColours) {
    const AspectCase c = GetParam();
    host_test::start_machine_with(std::string("MODE13_VIDEO=window\nMODE13_SCALE=2\nMODE13_CLOCK=virtual\n"
                                              "MODE13_SOUND=off\nMODE13_ASPECT=") +
                                  c.aspect);
    draw_quadrants();
    // The X server draws on its own time: look again until the picture is there.
    std::vector<uint8_t> rgb;
    Box box;
    for (int attempt = 0; attempt < 50 && box.width() != c.width; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        display::complete_frame();
        rgb = screen.screenshot(folder);
        ASSERT_EQ(rgb.size(), static_cast<size_t>(screen.width * screen.height * 3));
        box = lit_box(rgb, screen);
    }
    ASSERT_EQ(box.width(), c.width) << c.aspect;
    ASSERT_EQ(box.height(), c.height) << c.aspect;
    for (int q = 0; q < 4; ++q) {
        int x = box.x0 + box.width() / 4 + (q & 1) * box.width() / 2;
        int y = box.y0 + box.height() / 4 + (q >> 1) * box.height() / 2;
        const uint8_t* shown = &rgb[(y * screen.width + x) * 3];
        const uint8_t* dac = display::dac() + (1 + q) * 3;
        EXPECT_EQ(shown[0], widen(dac[0])) << c.aspect << " quadrant " << q;
        EXPECT_EQ(shown[1], widen(dac[1])) << c.aspect << " quadrant " << q;
        EXPECT_EQ(shown[2], widen(dac[2])) << c.aspect << " quadrant " << q;
    }
}

INSTANTIATE_TEST_SUITE_P(Aspects, WindowAspect,
                         ::testing::Values(AspectCase{"4:3", 640, 480}, AspectCase{"square", 640, 400}),
                         [](const auto& info) {
                             return std::string(info.param.aspect) == "4:3" ? "FourByThree" : "Square";
                         });

// Reads console bytes until this many have come (the window's events are read every few ms).
std::vector<int> read_bytes(size_t count) {
    std::vector<int> bytes;
    for (int tries = 0; tries < 1000 && bytes.size() < count; ++tries) {
        int b = direct_console_input();
        if (b >= 0) bytes.push_back(b);
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bytes;
}

// Looks until the lit part of the screen has this size, presenting again meanwhile.
Box wait_for_picture(const VirtualScreen& screen, const std::string& folder, int width, int height,
                     std::vector<uint8_t>* rgb) {
    Box box;
    for (int attempt = 0; attempt < 50 && (box.width() != width || box.height() != height); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        display::complete_frame();
        *rgb = screen.screenshot(folder);
        if (rgb->size() != static_cast<size_t>(screen.width * screen.height * 3)) break;
        box = lit_box(*rgb, screen);
    }
    return box;
}

TEST_F(Window, AResizedWindowKeepsThePictureWholeAndCentred) {
    host_test::start_machine_with("MODE13_VIDEO=window\nMODE13_SCALE=2\nMODE13_SOUND=off");
    draw_quadrants();
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    struct Case {
        int window_width, window_height, picture_width, picture_height;
    };
    // Pillarboxed at scale 2, letterboxed at scale 1, pillarboxed at scale 3.
    for (Case c : {Case{900, 500, 640, 480}, Case{330, 400, 320, 240}, Case{1000, 720, 960, 720}}) {
        SDL_SetWindowSize(window, c.window_width, c.window_height);
        SDL_SetWindowPosition(window, 0, 0);
        std::vector<uint8_t> rgb;
        Box box = wait_for_picture(screen, folder, c.picture_width, c.picture_height, &rgb);
        EXPECT_EQ(box.width(), c.picture_width) << c.window_width;
        EXPECT_EQ(box.height(), c.picture_height) << c.window_width;
        EXPECT_EQ(box.x0, (c.window_width - c.picture_width) / 2) << c.window_width;
        EXPECT_EQ(box.y0, (c.window_height - c.picture_height) / 2) << c.window_width;
    }
}

// Pumps the window's events: a key read does it, every few milliseconds.
void pump_for_a_while() {
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        direct_console_input();
    }
}

TEST_F(Window, HostMouseMovesThePointerAndTheCursorHidesOverThePicture) {
    host_test::start_machine_with("MODE13_VIDEO=window\nMODE13_SCALE=2\nMODE13_SOUND=off");
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 900, 480);  // the picture spans x 130..769
    pump_for_a_while();
    PointerDevice mouse{PointerKind::dos_driver, 0, 0};
    open_pointer_device(mouse);
    set_pointer_motion_ratio(2, 2);
    set_pointer_tracking(true);

    auto move = [](int x, int y, int dx, int dy) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x, event.motion.y = y, event.motion.xrel = dx, event.motion.yrel = dy;
        SDL_PushEvent(&event);
        pump_for_a_while();
    };
    // 20 window pixels across are 10 display pixels at scale 2; 24 down are 10 rows of 2.4.
    move(450, 240, 20, 24);
    int x, y, buttons;
    read_pointer_state(&x, &y, &buttons);
    EXPECT_EQ(x, 170);
    EXPECT_EQ(y, 110);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "over the picture";
    move(40, 240, 0, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "over the black bar";

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.state = SDL_PRESSED;
    SDL_PushEvent(&press);
    pump_for_a_while();
    read_pointer_state(&x, &y, &buttons);
    EXPECT_EQ(buttons, 2);
}

// Alt+Enter switches full screen on and off and is the window's own key, not the show's.
// (Without a window manager the X server does not resize the window, so only the switch
// itself is looked at here.)
// Ctrl+F5, sent by the X server, writes the display as an indexed PNG with a 5:6 pixel
// aspect into the capture folder and says where; the show sees no key.
TEST_F(Window, CtrlF5WritesAnIndexedStillIntoTheCaptureFolder) {
    if (host_test::run_command("python3 -c 'import zlib'").exit_code != 0)
        GTEST_SKIP() << "python3 is needed to read the still";
    std::string shots = folder + "shots/";
    host_test::start_machine_with("MODE13_VIDEO=window\nMODE13_SCALE=1\nMODE13_SOUND=off\nMODE13_CAPTURE_DIR=" + shots);
    draw_quadrants();
    pump_for_a_while();
    ASSERT_TRUE(host_test::send_key_to_window_named(screen.name, "mode13", host_test::XK_F5_symbol, true));
    std::string still = shots + "still-0001.png";
    std::vector<int> bytes;
    for (int tries = 0; tries < 2000 && !std::filesystem::exists(still); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int b; (b = direct_console_input()) != -1;) bytes.push_back(b);
    }
    ASSERT_TRUE(std::filesystem::exists(still));
    EXPECT_EQ(bytes, std::vector<int>{}) << "the capture key is the machine's";

    auto read = host_test::run_command("python3 " PNG_READER " " + still);
    ASSERT_EQ(read.exit_code, 0) << read.output.substr(0, 300);
    std::istringstream lines(read.output);
    std::string header, aspect, word, palette, pixels;
    std::getline(lines, header);
    std::getline(lines, aspect);
    lines >> word >> palette >> word >> pixels;
    EXPECT_EQ(header, "IHDR 320 200 8 3 0");
    EXPECT_EQ(aspect, "pHYs 6 5 0") << "6 pixels per unit across, 5 down";
    char hex[3];
    std::string expected_palette, expected_pixels;
    for (int i = 0; i < 768; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", widen(display::dac()[i]));
        expected_palette += hex;
    }
    for (int i = 0; i < 320 * 200; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", display::memory()[i]);
        expected_pixels += hex;
    }
    EXPECT_EQ(palette, expected_palette);
    EXPECT_EQ(pixels, expected_pixels);
}

// Ctrl+F7 starts a video with the sound into the capture folder and Ctrl+F7 again ends it:
// pictures at the display's rate, by the real clock, with a sound track.
TEST_F(Window, CtrlF7StartsAndStopsAVideoInTheCaptureFolder) {
    if (host_test::run_command("command -v ffprobe").exit_code != 0)
        GTEST_SKIP() << "ffprobe is needed to look at the video";
    std::string shots = folder + "shots/";
    host_test::start_machine_with(
        "MODE13_VIDEO=window\nMODE13_CLOCK=real\nMODE13_SCALE=1\nMODE13_SOUND=off\n"
        "MODE13_RECORD_SCALE=1\nMODE13_CAPTURE_DIR=" +
        shots);
    draw_quadrants();
    pump_for_a_while();
    auto press_ctrl_f7 = [&] {
        ASSERT_TRUE(host_test::send_key_to_window_named(screen.name, "mode13", host_test::XK_F7_symbol, true));
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(direct_console_input(), -1) << "the capture key is the machine's";
        }
    };
    press_ctrl_f7();
    for (int f = 0; f < 70; ++f) {  // a second of frames
        display::memory()[f] = static_cast<uint8_t>(f);
        display::complete_frame();
    }
    press_ctrl_f7();
    std::string video = shots + "video-0001.mp4";
    ASSERT_TRUE(std::filesystem::exists(video));
    auto streams = host_test::run_command(
        "ffprobe -v error -show_entries stream=codec_type,width,height,avg_frame_rate "
        "-of compact=nk=1 " +
        video);
    EXPECT_NE(streams.output.find("video|320|200|35043/500"), std::string::npos) << streams.output;
    EXPECT_NE(streams.output.find("audio"), std::string::npos) << streams.output;
    auto count = host_test::run_command(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames -of default=nw=1:nk=1 " +
        video);
    EXPECT_GE(std::atoi(count.output.c_str()), 60) << count.output;
}

TEST_F(Window, AltEnterTogglesFullScreen) {
    host_test::start_machine_with("MODE13_VIDEO=window\nMODE13_SCALE=2\nMODE13_SOUND=off");
    SDL_Event alt_enter{};
    alt_enter.type = SDL_KEYDOWN;
    alt_enter.key.state = SDL_PRESSED;
    alt_enter.key.keysym.sym = SDLK_RETURN;
    alt_enter.key.keysym.mod = KMOD_LALT;
    for (bool expected : {true, false}) {
        ASSERT_EQ(SDL_PushEvent(&alt_enter), 1);
        std::vector<int> bytes;
        for (int tries = 0; tries < 1000 && machine::host::window_is_fullscreen() != expected; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (int b; (b = direct_console_input()) != -1;) bytes.push_back(b);
        }
        EXPECT_EQ(machine::host::window_is_fullscreen(), expected);
        EXPECT_EQ(bytes, std::vector<int>{});
    }
}

TEST_F(Window, HostKeysAndClosingBecomeConsoleBytes) {
    host_test::start_machine_with("MODE13_VIDEO=window\nMODE13_SCALE=1\nMODE13_SOUND=off");
    struct Case {
        SDL_Keycode key;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {SDLK_ESCAPE, {27}},  {SDLK_RETURN, {13}},   {SDLK_UP, {0, 72}},     {SDLK_DOWN, {0, 80}},
        {SDLK_LEFT, {0, 75}}, {SDLK_RIGHT, {0, 77}}, {SDLK_F1, {0, 59}},     {SDLK_F10, {0, 68}},
        {SDLK_END, {0, 79}},  {SDLK_INSERT, {0, 82}}, {SDLK_DELETE, {0, 83}},
    };
    for (const Case& c : cases) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = c.key;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        EXPECT_EQ(read_bytes(c.bytes.size()), c.bytes) << SDL_GetKeyName(c.key);
    }
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Hi!");
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    EXPECT_EQ(read_bytes(3), (std::vector<int>{'H', 'i', '!'}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_EQ(read_bytes(1), std::vector<int>{27}) << "closing the window is Escape";

    // The pause and phase keys are the machine's (a program of its own arguments only jumps;
    // two Space presses read at once pause and resume), and so is a typed space.
    for (SDL_Keycode key : {SDLK_SPACE, SDLK_SPACE, SDLK_PAUSE, SDLK_PAUSE, SDLK_HOME, SDLK_PAGEDOWN, SDLK_PAGEUP}) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    std::snprintf(text.text.text, sizeof text.text.text, "%s", " ");
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    EXPECT_EQ(read_bytes(1), std::vector<int>{}) << "the show sees none of them";
}

// The title says the phase and the show time of the frame shown, and changes at most once a
// second however fast the frames come.
TEST_F(Window, TheTitleSaysThePhaseAndTheShowTimeAtMostOnceASecond) {
    host_test::start_machine_with("MODE13_VIDEO=window\nMODE13_CLOCK=virtual\nMODE13_SCALE=1\nMODE13_SOUND=off");
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    report_show_phase(3);
    machine::clock::wait_until_us(89000000);
    display::complete_frame();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "mode13 - phase 3 of 34 - 1:29");
    report_show_phase(4);
    machine::clock::wait_until_us(91000000);
    display::complete_frame();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "mode13 - phase 3 of 34 - 1:29") << "within the second";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    display::complete_frame();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "mode13 - phase 4 of 34 - 1:31");
}

TEST_F(Window, AProgramInAWindowEndsOnEscapeFromItsScript) {
    // Late enough that the window is up and frames were presented on a busy machine too.
    host_test::write_text_file(folder + "keys.txt", "150 key 27\n");
    auto result = host_test::run_command("env DISPLAY=" + screen.name +
                                         " MODE13_VIDEO=window MODE13_CLOCK=real MODE13_SOUND=off MODE13_INPUT=" +
                                         folder + "keys.txt MODE13_FRAME_LOG=" + folder + "log.txt " HOST_DRIVER);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, "") << "a window opened without complaint";
    std::string log = host_test::read_text_file(folder + "log.txt");
    EXPECT_FALSE(log.empty());
}

// The window is the default when a display is there; when it cannot open, the program says
// so and runs headless.
// A scale larger than the screen is reduced to the largest that fits (on 1024 x 768, less
// the window frame's allowance: 2), saying so.
TEST_F(Window, AScaleTooLargeForTheScreenIsReducedSayingSo) {
    host_test::write_text_file(folder + "keys.txt", "50 key 27\n");
    auto result = host_test::run_command("env DISPLAY=" + screen.name +
                                         " MODE13_VIDEO=window MODE13_SCALE=16 MODE13_CLOCK=real MODE13_SOUND=off "
                                         "MODE13_INPUT=" +
                                         folder + "keys.txt " HOST_DRIVER);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, "mode13: MODE13_SCALE=16 does not fit the screen; using 2\n");
}

// Without a sound device (here: ALSA told to use a card that is not there), the sound
// library's own complaints stay back and one line of the machine's says what it means;
// MODE13_DEBUG=sound lets them through.
TEST_F(Window, WithoutASoundDeviceOneLineSaysTheCDPlaysSilently) {
    host_test::write_text_file(folder + "keys.txt", "50 key 27\n");
    std::string command = "env DISPLAY=" + screen.name +
                          " SDL_AUDIODRIVER=alsa ALSA_CARD=99 MODE13_VIDEO=window MODE13_CLOCK=real "
                          "MODE13_SOUND=on MODE13_INPUT=" +
                          folder + "keys.txt ";
    auto quiet = host_test::run_command(command + HOST_DRIVER);
    EXPECT_EQ(quiet.exit_code, 0) << quiet.output;
    EXPECT_EQ(quiet.output.rfind("mode13: no sound (", 0), 0u) << quiet.output;
    EXPECT_TRUE(quiet.output.ends_with("); the CD plays silently\n")) << quiet.output;
    EXPECT_EQ(quiet.output.find('\n'), quiet.output.size() - 1) << "one line: " << quiet.output;

    auto told = host_test::run_command(command + "MODE13_DEBUG=sound " HOST_DRIVER);
    EXPECT_NE(told.output.find("ALSA lib"), std::string::npos) << told.output;
    EXPECT_NE(told.output.find("the CD plays silently"), std::string::npos) << told.output;
}

TEST(WindowFallback, WithoutVideoTheProgramSaysSoAndRunsHeadless) {
    std::string folder = host_test::scratch_folder("no-video");
    auto result = host_test::run_command(
        "env DISPLAY=:0 MODE13_CLOCK=virtual SDL_VIDEODRIVER=no-such-driver "
        "MODE13_FRAME_LOG=" +
        folder + "log.txt " HOST_DRIVER);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output.rfind("mode13: no window (", 0), 0u) << result.output;
    EXPECT_NE(result.output.find("running headless"), std::string::npos) << result.output;
    EXPECT_FALSE(host_test::read_text_file(folder + "log.txt").empty()) << "the frames were still presented";
}

// A window asked for by name is needed: the program ends at once with exit code 69
// (unavailable), whether no display is named or none answers.
TEST(WindowFallback, AWindowAskedForThatCannotOpenEndsTheProgramAtOnce) {
    std::string folder = host_test::scratch_folder("window-asked");
    const struct {
        const char* environment;
        const char* message_start;
    } cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY", "mode13: MODE13_VIDEO=window, but there is no display"},
        {"env DISPLAY=:0 SDL_VIDEODRIVER=no-such-driver", "mode13: MODE13_VIDEO=window, but no window opens ("},
        {"env -u WAYLAND_DISPLAY DISPLAY=:9999 XDG_RUNTIME_DIR=", "mode13: MODE13_VIDEO=window, but no window opens ("},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(folder + "log.txt");
        auto result = host_test::run_command(std::string(c.environment) +
                                             " MODE13_VIDEO=window MODE13_CLOCK=virtual MODE13_FRAME_LOG=" + folder +
                                             "log.txt " HOST_DRIVER);
        EXPECT_EQ(result.exit_code, 69) << c.environment << ": " << result.output;
        EXPECT_EQ(result.output.rfind(c.message_start, 0), 0u) << result.output;
        EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << "one line: " << result.output;
        EXPECT_EQ(host_test::read_text_file(folder + "log.txt"), "") << "no frame was presented";
    }
}

// ---- the crt look --------------------------------------------------------------------

// On a screen large enough for a window of scale 5.
class CrtWindow : public Window {
protected:
    CrtWindow() : Window(1700, 1300) {}

    SDL_Window* window() {
        SDL_Window* found = nullptr;
        for (Uint32 id = 1; id < 16 && !found; ++id) found = SDL_GetWindowFromID(id);
        return found;
    }
    // A picture of many colours and edges, none of them black.
    void draw_picture() {
        uint8_t dac[768];
        for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>(8 + (i * 29 + i / 3 * 7) % 56);
        display::write_dac(0, 256, dac);
        for (int y = 0; y < display::height; ++y)
            for (int x = 0; x < display::width; ++x)
                display::memory()[y * display::width + x] = static_cast<uint8_t>(x / 3 * 5 + y / 4 * 11 + (x * y) % 3);
        display::complete_frame();
    }
    // The window's width x height pixels from (x, y) on as the screen shows them, RGB; looked
    // at again (presenting meanwhile) until they are `wanted`, or the tries are over.
    std::vector<uint8_t> shown(int width, int height, const std::vector<uint8_t>& wanted = {}, int x = 0, int y = 0) {
        int left, top;
        SDL_GetWindowPosition(window(), &left, &top);
        left += x, top += y;
        std::vector<uint8_t> area;
        for (int attempt = 0; attempt < 30 && (area.empty() || (!wanted.empty() && area != wanted)); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            display::complete_frame();
            std::vector<uint8_t> rgb = screen.screenshot(folder);
            if (rgb.size() != static_cast<size_t>(screen.width * screen.height * 3)) continue;
            area.clear();
            for (int y = top; y < top + height; ++y)
                area.insert(area.end(), &rgb[(static_cast<size_t>(y) * screen.width + left) * 3],
                            &rgb[(static_cast<size_t>(y) * screen.width + left + width) * 3]);
        }
        return area;
    }
    // The display in the crt look at this size, RGB.
    static std::vector<uint8_t> crt_look_of_display(int width, int height) {
        std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
        machine::host::CrtLook look;
        look.draw(display::memory(), display::dac(), width, height, argb.data(), width, machine::host::PixelOrder::argb);
        std::vector<uint8_t> rgb;
        for (uint32_t p : argb) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        return rgb;
    }
    // Presses a key of the machine's and waits for what it does, pumping the window's events.
    void press(unsigned long keysym, bool with_ctrl, const char* title, const std::function<bool()>& done) {
        ASSERT_TRUE(host_test::send_key_to_window_named(screen.name, title, keysym, with_ctrl)) << title;
        for (int tries = 0; tries < 2000 && !done(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(direct_console_input(), -1) << "the key is the machine's";
        }
        ASSERT_TRUE(done());
    }
};

// One frame, in the window at scale 5 and in a video recorded from it with Ctrl+F7: the
// screen shows the crt look's pixels, and the recorder hands ffmpeg the same.
TEST_F(CrtWindow, TheWindowAndAVideoRecordedFromItHoldTheSamePixels) {
    host_test::FfmpegStandIn ffmpeg(folder);
    host_test::start_machine_with(
        "MODE13_VIDEO=window\nMODE13_SCALE=5\nMODE13_LOOK=crt\nMODE13_CLOCK=real\nMODE13_SOUND=off\n"
        "MODE13_CAPTURE_DIR=" +
        folder + "shots/");
    draw_picture();
    std::vector<uint8_t> expected = crt_look_of_display(1600, 1200);
    std::vector<uint8_t> on_screen = shown(1600, 1200, expected);
    ASSERT_EQ(on_screen.size(), expected.size());
    EXPECT_TRUE(on_screen == expected) << "the window shows the crt look's pixels";

    auto recording = [&] { return !ffmpeg.arguments().empty(); };
    press(host_test::XK_F7_symbol, true, "mode13 - crt look", recording);
    for (int f = 0; f < 20; ++f) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        display::complete_frame();
    }
    press(host_test::XK_F7_symbol, true, "mode13 - crt look", [&] { return ffmpeg.ended(); });
    std::string pictures = ffmpeg.pictures();
    ASSERT_EQ(pictures.size() % (1600 * 1200 * 4), 0u);
    const std::string last = pictures.substr(pictures.size() - 1600 * 1200 * 4);
    std::vector<uint8_t> recorded;
    for (size_t i = 0; i < last.size(); i += 4)
        recorded.insert(recorded.end(), {uint8_t(last[i + 2]), uint8_t(last[i + 1]), uint8_t(last[i])});
    EXPECT_TRUE(recorded == on_screen) << "the recording holds what the window shows";
}

// F9 switches between sharp pixels and the crt look, saying so in the title; the show never
// sees the key. Back in the sharp look, the window shows what it showed before.
TEST_F(CrtWindow, F9SwitchesTheLookAndTheTitleSaysWhich) {
    host_test::start_machine_with("MODE13_VIDEO=window\nMODE13_SCALE=3\nMODE13_SOUND=off");
    draw_picture();
    std::vector<uint8_t> sharp = shown(960, 720);
    EXPECT_STREQ(SDL_GetWindowTitle(window()), "mode13");
    press(host_test::XK_F9_symbol, false, "mode13", [&] { return std::string(SDL_GetWindowTitle(window())) != "mode13"; });
    EXPECT_STREQ(SDL_GetWindowTitle(window()), "mode13 - crt look");
    std::vector<uint8_t> crt = crt_look_of_display(960, 720);
    EXPECT_TRUE(shown(960, 720, crt) == crt) << "the crt look at scale 3";
    EXPECT_FALSE(crt == sharp);
    press(host_test::XK_F9_symbol, false, "mode13 - crt look", [&] { return std::string(SDL_GetWindowTitle(window())) == "mode13"; });
    EXPECT_TRUE(shown(960, 720, sharp) == sharp) << "sharp pixels again";
}

// Resized (as full screen resizes it), the window shows the crt look in the largest area of
// 4:3 that fits, pillarboxed or letterboxed; where that is too small for it, sharp pixels at
// the largest whole scale.
TEST_F(CrtWindow, AResizedWindowShowsTheCrtLookInTheLargestAreaOf4To3) {
    host_test::start_machine_with("MODE13_VIDEO=window\nMODE13_SCALE=3\nMODE13_LOOK=crt\nMODE13_SOUND=off");
    draw_picture();
    struct Case {
        int window_width, window_height, x, y, width, height;
        bool crt;
    };
    for (Case c : {Case{1600, 900, 200, 0, 1200, 900, true}, Case{1000, 1000, 0, 125, 1000, 750, true},
                   Case{700, 500, 30, 10, 640, 480, false}}) {
        SDL_SetWindowSize(window(), c.window_width, c.window_height);
        SDL_SetWindowPosition(window(), 0, 0);
        if (c.crt) {
            std::vector<uint8_t> expected = crt_look_of_display(c.width, c.height);
            EXPECT_TRUE(shown(c.width, c.height, expected, c.x, c.y) == expected) << c.window_width << " x " << c.window_height;
        } else {
            std::vector<uint8_t> rgb;
            Box box = wait_for_picture(screen, folder, c.width, c.height, &rgb);
            EXPECT_EQ(box.x0, c.x);
            EXPECT_EQ(box.y0, c.y);
            // Sharp: the first display pixel is a block of 2 x 2.4 output pixels of its colour.
            const uint8_t* first = &rgb[(static_cast<size_t>(c.y) * screen.width + c.x) * 3];
            const uint8_t* dac = &display::dac()[display::memory()[0] * 3];
            EXPECT_EQ(first[0], widen(dac[0]));
            EXPECT_EQ(first[1], widen(dac[1]));
            EXPECT_EQ(first[2], widen(dac[2]));
        }
    }
}

// A video started with Ctrl+F7 is in the look the window shows, but an exact one only in the
// crt look when MODE13_LOOK=crt asked for it.
struct RecordedLookCase {
    const char* name;
    const char* settings;
    bool press_f9, crt;
};

class CrtWindowRecording : public CrtWindow, public ::testing::WithParamInterface<RecordedLookCase> {};

TEST_P(CrtWindowRecording, AVideoFromTheWindowIsInTheLookItShowsUnlessExact) {
    const RecordedLookCase c = GetParam();
    host_test::FfmpegStandIn ffmpeg(folder);
    host_test::start_machine_with("MODE13_VIDEO=window\nMODE13_SCALE=3\nMODE13_CLOCK=real\nMODE13_SOUND=off\n"
                                  "MODE13_CAPTURE_DIR=" + folder + "shots/\n" + c.settings);
    draw_picture();
    std::string title = std::string(c.settings).find("MODE13_LOOK=crt") != std::string::npos ? "mode13 - crt look" : "mode13";
    if (c.press_f9) {
        press(host_test::XK_F9_symbol, false, title.c_str(), [&] { return SDL_GetWindowTitle(window()) != title; });
        title = SDL_GetWindowTitle(window());
    }
    press(host_test::XK_F7_symbol, true, title.c_str(), [&] { return !ffmpeg.arguments().empty(); });
    std::string arguments = ffmpeg.arguments();
    EXPECT_NE(arguments.find(c.crt ? "bgra\n-video_size\n1600x1200\n" : "rgb24\n-video_size\n320x200\n"),
              std::string::npos)
        << arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Looks, CrtWindowRecording,
    ::testing::Values(RecordedLookCase{"CrtAfterF9", "", true, true},
                      RecordedLookCase{"ExactAfterF9", "MODE13_RECORD_QUALITY=exact", true, false},
                      RecordedLookCase{"ExactAskedForCrt", "MODE13_LOOK=crt\nMODE13_RECORD_QUALITY=exact", false, true},
                      RecordedLookCase{"SharpAfterF9FromCrt", "MODE13_LOOK=crt", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// At scale 2 the window has 2.4 rows for a display row: the crt look falls back to sharp
// pixels, saying so once however often it draws.
TEST_F(Window, TheCrtLookTooSmallForTheWindowShowsSharpPixelsSayingSoOnce) {
    ::testing::internal::CaptureStderr();
    host_test::start_machine_with("MODE13_VIDEO=window\nMODE13_SCALE=2\nMODE13_LOOK=crt\nMODE13_SOUND=off");
    draw_quadrants();
    std::vector<uint8_t> rgb;
    Box box = wait_for_picture(screen, folder, 640, 480, &rgb);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(box.width(), 640);
    EXPECT_EQ(box.height(), 480);
    const uint8_t* shown = &rgb[((box.y0 + 120) * screen.width + box.x0 + 160) * 3];
    EXPECT_EQ(shown[0], 255) << "the top left quadrant's red, sharp";
    EXPECT_EQ(shown[1], 0);
    EXPECT_EQ(said, "mode13: the crt look needs a picture of at least 600 rows (3 a display row); sharp pixels at 640 x 480\n");
}

#ifdef MODE13_PROGRAM
// The show itself in a window on the real clock: the window is 4:3 at its scale, a
// screenshot taken while it plays is one of the frames it presented (as recorded), and an
// Escape from the script at tick 300 ends it with exit code 0.
TEST_F(Window, TheShowPlaysInA4To3WindowAndEndsOnEscape) {
    const std::string run_folder = MODE13_RUN_FOLDER;
    if (!std::filesystem::exists(run_folder + "/mode13.cue")) GTEST_SKIP() << "no generated content in " << run_folder;
    host_test::write_text_file(folder + "keys.txt", "300 key 27\n");
    std::string frames = folder + "frames/";
    pid_t show = ::fork();
    if (show == 0) {
        if (::chdir(run_folder.c_str()) != 0) ::_exit(126);
        std::freopen("/dev/null", "w", stdout);
        ::setenv("MODE13_VIDEO", "window", 1);
        ::setenv("MODE13_CLOCK", "real", 1);
        ::setenv("MODE13_SCALE", "2", 1);
        ::setenv("MODE13_SOUND", "off", 1);
        ::setenv("MODE13_INPUT", (folder + "keys.txt").c_str(), 1);
        ::setenv("MODE13_RECORD", frames.c_str(), 1);
        ::execl(MODE13_PROGRAM, "mode13", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(show, 0);

    // The window's size as the X server has it.
    int x = 0, y = 0, width = -1, height = -1;
    for (int attempt = 0; attempt < 100 && width < 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        host_test::window_geometry_named(screen.name, "mode13", &x, &y, &width, &height);
    }
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // A second in, the screen shows one of the frames presented just before the screenshot.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::vector<uint8_t> rgb = screen.screenshot(folder);
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(frames)) written.push_back(entry.path());
    std::sort(written.begin(), written.end());
    ASSERT_EQ(rgb.size(), static_cast<size_t>(screen.width * screen.height * 3));
    int x0 = (screen.width - 640) / 2, y0 = (screen.height - 480) / 2;
    bool found = false;
    for (size_t n = 0; n < 30 && n < written.size() && !found; ++n) {
        std::string frame_rgb = folder + "frame.rgb";
        if (host_test::run_command("convert " + written[written.size() - 1 - n].string() + " -depth 8 rgb:" + frame_rgb)
                .exit_code != 0)
            continue;  // the newest may still be half written
        std::string frame = host_test::read_text_file(frame_rgb);
        if (frame.size() != 320 * 200 * 3) continue;
        bool same = true;
        // The middle of each display pixel's area on the screen: 2 columns and 2.4 rows.
        for (int y = 0; y < 200 && same; ++y)
            for (int x = 0; x < 320 && same; ++x) {
                int sx = x0 + 2 * x + 1, sy = y0 + static_cast<int>((y + 0.5) * 2.4);
                same = std::memcmp(&rgb[(sy * screen.width + sx) * 3], &frame[(y * 320 + x) * 3], 3) == 0;
            }
        found = same;
    }
    EXPECT_TRUE(found) << "the screenshot is none of the " << written.size() << " recorded frames' latest";

    int status = 0;
    ASSERT_EQ(::waitpid(show, &status, 0), show);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Closing the show's window acts as Escape: the later phases run no frame, the full shutdown
// follows and the program ends with exit code 0, printing nothing.
TEST_F(Window, ClosingTheShowsWindowEndsItCleanly) {
    const std::string run_folder = MODE13_RUN_FOLDER;
    if (!std::filesystem::exists(run_folder + "/mode13.cue")) GTEST_SKIP() << "no generated content in " << run_folder;
    std::string log = folder + "closed.log", out = folder + "closed.out";
    pid_t show = ::fork();
    if (show == 0) {
        if (::chdir(run_folder.c_str()) != 0) ::_exit(126);
        std::freopen(out.c_str(), "w", stdout);
        ::setenv("MODE13_VIDEO", "window", 1);
        ::setenv("MODE13_CLOCK", "real", 1);
        ::setenv("MODE13_SOUND", "off", 1);
        ::setenv("MODE13_FRAME_LOG", log.c_str(), 1);
        ::execl(MODE13_PROGRAM, "mode13", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(show, 0);
    // The highest phase of the frames logged so far.
    auto last_phase_logged = [&] {
        std::istringstream frames(host_test::read_text_file(log));
        unsigned number = 0, ticks = 0, phase = 0, last = 0;
        std::string hash;
        while (frames >> number >> ticks >> phase >> hash) last = std::max(last, phase);
        return last;
    };
    // Close it once the show is running: frames of the first phase are in the log.
    bool closed = false;
    for (int attempt = 0; attempt < 200 && !closed; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (last_phase_logged() >= 1) closed = host_test::close_window_named(screen.name, "mode13");
    }
    int status = 0;
    bool ended = false;
    for (int attempt = 0; attempt < 200 && closed && !ended; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended = ::waitpid(show, &status, WNOHANG) == show;
    }
    if (!ended) {
        ::kill(show, SIGKILL);
        ::waitpid(show, nullptr, 0);
    }
    ASSERT_TRUE(closed) << "the show's window never came up";
    ASSERT_TRUE(ended) << "the show went on after its window was closed";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(host_test::read_text_file(out), "") << "no file left open, no message";
    // No frame of a phase after the first few: the show ended long before its fade.
    EXPECT_GE(last_phase_logged(), 1u);
    EXPECT_LT(last_phase_logged(), 5u);
}

// Ctrl+C in a window run ends it as Escape would end its outputs: the journal is written
// (not lost with the run), its replay presents the frames the window did, and the program
// exits with 130.
TEST_F(Window, CtrlCInAWindowRunKeepsItsJournalAndExits130) {
    const std::string run_folder = MODE13_RUN_FOLDER;
    if (!std::filesystem::exists(run_folder + "/mode13.cue")) GTEST_SKIP() << "no generated content in " << run_folder;
    std::string journal = folder + "window.journal", log = folder + "window.log", replayed = folder + "replay.log";
    auto start = [&](bool replay) {
        pid_t show = ::fork();
        if (show == 0) {
            if (::chdir(run_folder.c_str()) != 0) ::_exit(126);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            ::setenv("MODE13_SOUND", "off", 1);
            ::setenv("MODE13_FRAME_LOG", (replay ? replayed : log).c_str(), 1);
            if (replay) {
                ::setenv("MODE13_REPLAY", journal.c_str(), 1);
            } else {
                ::setenv("MODE13_VIDEO", "window", 1);
                ::setenv("MODE13_CLOCK", "real", 1);
                ::setenv("MODE13_JOURNAL", journal.c_str(), 1);
            }
            ::execl(MODE13_PROGRAM, "mode13", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return show;
    };
    pid_t show = start(false);
    ASSERT_GT(show, 0);
    // A second of the show: its frame log has been written out a few times.
    auto logged = [&] { return host_test::read_text_file(log).size(); };
    for (int attempt = 0; attempt < 200 && logged() < 4096; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(show, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(show, &status, 0), show);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    pid_t replay = start(true);
    ASSERT_EQ(::waitpid(replay, &status, 0), replay);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string live = host_test::read_text_file(log);
    EXPECT_GT(std::count(live.begin(), live.end(), '\n'), 50);
    EXPECT_EQ(host_test::read_text_file(replayed), live);
}
#endif

}  // namespace
