// The page's turns: the program runs on the browser's only thread, so while the machine waits
// for a refresh or the program busy-waits on the clock, the page gets the thread back (its
// events, its drawing, the sound's next chunks). While the viewer has paused the show or the
// tab is hidden the program stays in its turn, so that the show's clock and its music stop
// together. The run up to a start phase, on the virtual clock, gets its turns too, and the
// page shows how far it has come.
#include "dos/host_turn.h"

#include <emscripten.h>

#include "dos/rtl_state.h"
#include "host/presentation.h"
#include "host/web/page_sound.h"
#include "host/web/page_turns.h"
#include "settings/settings.h"

namespace machine::host {

namespace {

using steady = std::chrono::steady_clock;

// A busy-wait, or the run up to a start phase, gives a turn this often, so that the page's
// events, drawing and sound keep flowing and no task of the page's runs long.
constexpr auto busy_turn_interval = std::chrono::milliseconds(8);
// A wait shorter than this (the DAC's few hundred microseconds) is not waited out: a timer
// would come back later, and a spin would keep the page's only thread busy. The next longer
// wait (the display's refresh) takes up the difference.
constexpr double shortest_timer_ms = 1.0;

steady::time_point last_turn{};
bool frame_since_turn = false;

// Waits on a timer for at least this long (or, for 0, only lets queued events run, which a
// timer would delay by its clamp of 4 ms); then, while the page holds the program (paused by
// the viewer, or the tab hidden), until it lets go. Returns the microseconds it was held.
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_ASYNC_JS(double, page_turn, (double milliseconds), {
    if (milliseconds > 0) {
        await new Promise(done => setTimeout(done, Math.ceil(milliseconds)));
    } else {
        if (!globalThis.mode13Turns) {
            const channel = new MessageChannel();
            globalThis.mode13Turns = {channel, waiting: []};
            channel.port1.onmessage = () => globalThis.mode13Turns.waiting.shift()();
        }
        await new Promise(done => {
            globalThis.mode13Turns.waiting.push(done);
            globalThis.mode13Turns.channel.port2.postMessage(0);
        });
    }
    const page = globalThis.mode13page;
    return page ? await page.whileHeld() * 1000 : 0;
});
// clang-format on
// How far the run up to the start phase has come.
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(void, page_fast_run, (int phase, int start_phase), {
    const page = globalThis.mode13page;
    if (page) page.fastRunProgress(phase, start_phase);
});
// clang-format on

uint64_t turn(double milliseconds) {
    if (frames_held()) page_fast_run(rtl::show_phase(), settings().start_phase);
    top_up_page_sound();
    auto held = static_cast<uint64_t>(page_turn(milliseconds));
    last_turn = steady::now();
    frame_since_turn = false;
    top_up_page_sound();
    return held;
}

}  // namespace

uint64_t give_host_turn_when_due() {
    if (steady::now() - last_turn < busy_turn_interval) return 0;
    return turn(0);
}

uint64_t give_host_turn_until(steady::time_point moment) {
    double wait_ms = std::chrono::duration<double, std::milli>(moment - steady::now()).count();
    if (wait_ms >= shortest_timer_ms) return turn(wait_ms);
    return frame_since_turn ? turn(0) : give_host_turn_when_due();
}

void note_frame_handed_over() { frame_since_turn = true; }

}  // namespace machine::host
