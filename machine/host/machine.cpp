// Bringing the machine up and down around the program: the clock first, then the input,
// the display (window or headless) and whatever watches the frames, then the sound.
#include "machine.h"

#include <cstdio>

#include "devices/display.h"
#include "devices/pointer.h"
#include "dos/clock.h"
#include "dos/console.h"
#include "host/audio.h"
#include "host/frame_log.h"
#include "host/input_script.h"
#include "host/png_recorder.h"
#include "host/presentation.h"
#include "host/sound_recorder.h"
#include "host/window.h"
#include "settings/settings.h"

namespace machine {

namespace {

bool running = false;

// A window asked for by name is needed: without a display the run ends at once instead of
// playing the whole show unseen.
bool check_window_possible(std::string* error) {
    if (!settings().window_asked || display_available()) return true;
    *error = "mode13: MODE13_VIDEO=window, but there is no display (DISPLAY and WAYLAND_DISPLAY "
             "are not set); leave MODE13_VIDEO unset or say headless to run without a window";
    return false;
}

}  // namespace

bool start_machine(std::string* error) {
    int exit_code;
    return start_machine(error, &exit_code);
}

bool start_machine(std::string* error, int* exit_code) {
    stop_machine();
    host::plug_in();
    const Settings& s = settings();
    *exit_code = exit_usage;
    if (!check_window_possible(error)) {
        *exit_code = exit_unavailable;
        return false;
    }
    clock::start(s.virtual_clock);
    clock::set_read_observer(display::show_pending_palette);
    display::reset();
    pointer::reset();
    console::reset();
    host::clear_input_script();

    if (!s.input_script.empty() && !host::load_input_script(s.input_script, error)) return false;
    if (!s.record.empty() && s.record.back() != '/') {
        *error = "mode13: MODE13_RECORD=" + s.record + " is not valid (expected a folder ending in '/')";
        return false;
    }
    if (!s.frame_log.empty() && !host::start_frame_log(s.frame_log, error)) return false;
    if (!s.record.empty() && (!host::start_png_recorder(s.record, error) ||
                              !host::start_sound_recorder(s.record + "sound.wav", error))) {
        host::stop_png_recorder();
        host::stop_frame_log();
        return false;
    }
    if (s.window) {
        std::string reason;
        if (!host::open_window(&reason)) {
            if (s.window_asked) {
                *error = "mode13: MODE13_VIDEO=window, but no window opens (" + reason + ")";
                *exit_code = exit_unavailable;
                host::stop_sound_recorder();
                host::stop_png_recorder();
                host::stop_frame_log();
                return false;
            }
            std::fprintf(stderr, "mode13: no window (%s); running headless\n", reason.c_str());
        }
    }
    host::start_audio();
    running = true;
    return true;
}

void stop_machine() {
    if (!running) return;
    running = false;
    host::stop_audio();
    host::close_window();
    host::stop_sound_recorder();
    host::stop_png_recorder();
    host::stop_frame_log();
    clock::set_read_observer(nullptr);
}

}  // namespace machine
