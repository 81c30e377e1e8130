// The host's sound in a browser: the page's AudioWorklet plays chunks of the CD-ROM drive's
// samples, which the machine tops up at each of the page's turns. The page counts what the
// worklet has played, so the queue is measured, not estimated. Opened only with the real clock
// and sound on, and only when the page could start Web Audio; otherwise the drive plays
// silently and keeps its position from the clock.
#include "host/audio.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>

#include "dos/cdrom.h"
#include "settings/settings.h"
#include "host/web/page_sound.h"

namespace machine::host {

namespace {

// The page's queue is topped up to 150 ms once it holds less than 100 ms: a few larger
// chunks a second rather than one at every turn, each of which costs the page a message.
constexpr int queued_target_frames = 44100 * 150 / 1000;
constexpr int queued_low_frames = 44100 * 100 / 1000;
constexpr int chunk_frames = 4096;

bool playing = false;
int16_t chunk[chunk_frames * 2];

// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(int, page_sound_start, (), {
    const page = globalThis.mode13page;
    return page && page.soundStart() ? 1 : 0;
});
// clang-format on
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(int, page_sound_queued_frames, (), { return globalThis.mode13page.soundQueued(); });
// clang-format on
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(void, page_sound_push, (const int16_t* samples, int frames), {
    globalThis.mode13page.soundPush(HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2));
});
// clang-format on
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(void, page_sound_stop, (), { globalThis.mode13page.soundStop(); });
// clang-format on

}  // namespace

void top_up_page_sound() {
    if (!playing) return;
    int queued = page_sound_queued_frames();
    if (queued >= queued_low_frames) return;
    int wanted = queued_target_frames - queued;
    while (wanted > 0) {
        int frames = wanted < chunk_frames ? wanted : chunk_frames;
        cdrom::stream_samples(chunk, static_cast<size_t>(frames));
        page_sound_push(chunk, frames);
        wanted -= frames;
    }
}

void start_audio() {
    stop_audio();
    const Settings& s = settings();
    if (!s.window || s.virtual_clock || !s.sound) return;
    if (!page_sound_start()) {
        std::fprintf(stderr, "mode13: no sound (the page's sound did not start); the CD plays silently\n");
        return;
    }
    playing = true;
    top_up_page_sound();
}

void stop_audio() {
    if (!playing) return;
    playing = false;
    page_sound_stop();
}

}  // namespace machine::host
