// Bringing the machine up and down around the program: the clock first, then the input,
// the outputs that watch the frames, the display (window or headless), then the sound. With
// a start phase the show first runs fast and silent on the virtual clock, its frames held
// back, and the window, the sound and the outputs begin at the phase's first frame.
#include "machine.h"

#include <cstdio>
#include <memory>

#include "devices/display.h"
#include "devices/pointer.h"
#include "dos/clock.h"
#include "dos/console.h"
#include "dos/journal.h"
#include "dos/lost_output.h"
#include "dos/output_file.h"
#include "dos/run_signals.h"
#include "host/audio.h"
#include "host/capture.h"
#include "host/contact_sheet.h"
#include "host/frame_log.h"
#include "host/input_script.h"
#include "host/look.h"
#include "host/output_names.h"
#include "host/pause.h"
#include "host/phase_jump.h"
#include "host/png_recorder.h"
#include "host/presentation.h"
#include "host/sound_recorder.h"
#include "host/video_recorder.h"
#include "host/window.h"
#include "settings/outside_text.h"
#include "settings/settings.h"

namespace machine {

namespace {

bool running = false;
std::unique_ptr<host::VideoRecorder> video;

bool records_video(const Settings& s) { return host::is_video_name(s.record); }

// A window asked for by name is needed: without a display the run ends at once instead of
// playing the whole show unseen.
bool check_window_possible(std::string* error) {
    if (!settings().window_asked || display_available()) return true;
    *error =
        "mode13: MODE13_VIDEO=window, but there is no display (DISPLAY and WAYLAND_DISPLAY "
        "are not set); leave MODE13_VIDEO unset or say headless to run without a window";
    return false;
}

bool start_outputs(const Settings& s, std::string* error, int* code) {
    *code = exit_lost_output;
    // After a phase jump the frame log goes on in the same file.
    if (!s.frame_log.empty() && !host::start_frame_log(s.frame_log, host::handover().given, error)) return false;
    if (!s.record.empty() && !records_video(s) &&
        (!host::start_png_recorder(s.record, error) || !host::start_sound_recorder(s.record + "sound.wav", 0, error)))
        return false;
    if (!s.contact_sheet.empty() && !host::start_contact_sheet(s.contact_sheet, error)) return false;
    if (records_video(s)) {
        std::string why;
        int output = open_output_file(s.record, OutputCreation::replace, &why);
        if (output < 0) {
            *error = "mode13: cannot record " + shown_path(s.record) + ": " + why;
            return false;
        }
        video = std::make_unique<host::VideoRecorder>();
        host::VideoOptions options{s.record, s.record_exact, s.record_scale, true, host::recording_look(s.record_exact)};
        if (!video->start(options, output, 0, error)) return false;
    }
    return true;
}

// False, with the message and exit code, when a window asked for by name does not open.
bool open_window_and_sound(std::string* error, int* code) {
    const Settings& s = settings();
    if (s.window) {
        std::string reason;
        if (!host::open_window(&reason)) {
            if (s.window_asked) {
                *error = "mode13: MODE13_VIDEO=window, but no window opens (" + reason + ")";
                *code = exit_unavailable;
                return false;
            }
            std::fprintf(stderr, "mode13: no window (%s); running headless\n", reason.c_str());
        }
    }
    host::start_audio();
    return true;
}

void stop_outputs() {
    if (video) {
        std::string error;
        if (!video->finish(clock::host_now_us(), &error)) report_lost_output(error);
        video.reset();
    }
    host::stop_capture_video();
    host::stop_sound_recorder();
    host::stop_png_recorder();
    host::stop_frame_log();
    host::stop_contact_sheet();
    stop_journal();
}

// The first frame of the start phase: the clock goes on in the mode asked for, and the
// outputs take everything from this frame on.
void end_fast_run(const host::PresentedFrame& frame) {
    clock::continue_in_mode(settings().virtual_clock);
    host::restart_sound_recorder_at(frame.us);
    if (video) video->begin_at(frame.us);
    std::string error;
    int code = exit_unavailable;
    if (!open_window_and_sound(&error, &code)) end_run(code, error);
}

}  // namespace

bool start_machine(std::string* error) {
    int exit_code;
    return start_machine(error, &exit_code);
}

bool start_machine(std::string* error, int* exit_code) {
    stop_machine();
    host::plug_in();
    run_signals::catch_signals();
    int& code = *exit_code;
    code = exit_usage;
    reset_lost_output();
    host::reset_look();
    const Settings& s = settings();
    if (!check_window_possible(error)) {
        code = exit_unavailable;
        return false;
    }
    if (!host::check_output_names(s, error)) return false;
    if (records_video(s) && !host::can_record_video(s.record, error)) {
        code = exit_unavailable;
        return false;
    }
    // Before the clock starts, which takes the time of day from a replayed journal.
    if (!s.replay.empty() && !start_replay(s.replay, error)) return false;
    if (!s.journal.empty() && !start_journal(s.journal, error)) {
        code = exit_lost_output;
        return false;
    }
    // A replay is shown from the phase its live run was.
    int start_phase = static_cast<int>(journal_value(JournalStream::start_phase, static_cast<uint64_t>(s.start_phase)));
    bool fast_run = start_phase > 0 && !replaying();
    clock::start(fast_run || s.virtual_clock);
    clock::set_read_observer(display::show_pending_palette);
    display::reset();
    pointer::reset();
    console::reset();
    host::clear_input_script();
    host::reset_pause();
    host::hold_frames_until_phase(start_phase, end_fast_run);

    if (!s.input_script.empty() && !host::load_input_script(s.input_script, error)) {
        stop_journal();
        return false;
    }
    if (!start_outputs(s, error, &code)) {
        video.reset();
        stop_outputs();
        reset_lost_output();
        return false;
    }
    if (!fast_run && !open_window_and_sound(error, &code)) {
        stop_outputs();
        return false;
    }
    running = true;
    return true;
}

void stop_machine() {
    if (!running) return;
    stop_machine_keeping_window();
    host::close_window();
}

void stop_machine_keeping_window() {
    if (!running) return;
    running = false;
    host::stop_audio();
    stop_outputs();
    host::hold_frames_until_phase(0, nullptr);
    clock::set_read_observer(nullptr);
}

}  // namespace machine
