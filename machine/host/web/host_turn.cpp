// The page's turns: the program runs on the browser's only thread, so while the machine waits
// for a refresh or the program busy-waits on the clock, the page gets the thread back (its
// events, its drawing, the sound's next chunks). While the tab is hidden the program stays
// paused, so that the show is not starved of turns and its sound of samples.
#include "dos/host_turn.h"

#include <emscripten.h>

#include "host/web/page_sound.h"

namespace machine::host {

namespace {

using steady = std::chrono::steady_clock;

// A busy-wait gives a turn this often, so that the page's events and sound keep flowing.
constexpr auto busy_turn_interval = std::chrono::milliseconds(8);
// Timers come back late by a millisecond or so: a wait ends this early, the clock spins the rest.
constexpr double timer_lateness_ms = 1.5;

steady::time_point last_turn{};

// Waits on a timer (or, for 0, only lets queued events run, which a timer would delay by its
// clamp of 4 ms); then, while the tab is hidden, on the page's becoming visible. Returns the
// microseconds spent hidden.
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_ASYNC_JS(double, page_turn, (double milliseconds), {
    if (milliseconds > 0) {
        await new Promise(done => setTimeout(done, milliseconds));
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
    if (typeof document == 'undefined' || !document.hidden) return 0;
    const page = globalThis.mode13page;
    const from = performance.now();
    if (page) page.hiddenPause(true);
    while (document.hidden)
        await new Promise(done => document.addEventListener('visibilitychange', done, {once: true}));
    if (page) page.hiddenPause(false);
    return (performance.now() - from) * 1000;
});
// clang-format on

uint64_t turn(double milliseconds) {
    top_up_page_sound();
    auto paused = static_cast<uint64_t>(page_turn(milliseconds));
    last_turn = steady::now();
    top_up_page_sound();
    return paused;
}

}  // namespace

uint64_t give_host_turn_until(steady::time_point moment) {
    double wait_ms = std::chrono::duration<double, std::milli>(moment - steady::now()).count();
    return turn(wait_ms > 2 * timer_lateness_ms ? wait_ms - timer_lateness_ms : 0);
}

uint64_t give_host_turn_when_due() {
    if (steady::now() - last_turn < busy_turn_interval) return 0;
    return turn(0);
}

}  // namespace machine::host
