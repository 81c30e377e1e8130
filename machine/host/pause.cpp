// The pause: while it lasts the machine keeps the show's turn, in short steps that read the
// window's events and the script's due events, and gives it back with the clock released.
#include "host/pause.h"

#include <chrono>
#include <thread>

#include "dos/clock.h"
#include "dos/host_turn.h"
#include "dos/run_signals.h"
#include "host/input_script.h"
#include "host/presentation.h"
#include "host/window.h"

namespace machine::host {

namespace {

bool pause_asked = false;
bool holding = false;
// One step of a pause: events are read this often, and virtual time held grows by as much.
constexpr auto step = std::chrono::milliseconds(10);

uint32_t script_ticks() { return static_cast<uint32_t>((clock::host_now_us() + clock::held_us()) / 10000); }

}  // namespace

void toggle_pause() {
    if (frames_held()) return;
    pause_asked = !pause_asked;
}

void end_pause() { pause_asked = false; }

bool paused() { return pause_asked; }

void hold_while_paused() {
    if (!pause_asked || holding) return;
    holding = true;
    clock::hold();
    while (pause_asked) {
        bool window = window_is_open();
        if (clock::is_virtual()) clock::pass_held_time(std::chrono::microseconds(step).count());
        // A window is watched by a person, and a real clock passes by itself: both take real
        // time. Headless on the virtual clock nothing waits.
        if (window || !clock::is_virtual()) {
            auto until = std::chrono::steady_clock::now() + step;
            give_host_turn_until(until);
            std::this_thread::sleep_until(until);
        }
        if (!window && !script_events_left()) pause_asked = false;
        apply_due_script_events(script_ticks());
        if (window) pump_window_events();
        // SIGINT and SIGTERM end a paused run too, which hands the show no reading meanwhile.
        run_signals::act_on_caught_signal();
    }
    clock::release();
    holding = false;
}

void reset_pause() {
    pause_asked = false;
    holding = false;
}

}  // namespace machine::host
