// The capture keys in a browser: the page records (web/page/recording.js). Ctrl+F5 hands it
// the last presented picture and its palette, which it downloads as an indexed PNG; Ctrl+F7
// starts and stops its video of the canvas and the music. A page without the recorder says so.
#include "host/capture.h"

#include <emscripten.h>

#include <cstdio>

#include "devices/display.h"
#include "host/presentation.h"

namespace machine::host {

namespace {

// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(int, page_still, (const uint8_t* pixels, int pixel_count, const uint8_t* dac), {
    const recording = globalThis.mode13page && globalThis.mode13page.recording;
    if (!recording) return 0;
    recording.still(HEAPU8.slice(pixels, pixels + pixel_count), HEAPU8.slice(dac, dac + 768));
    return 1;
});
// clang-format on
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(int, page_video, (int stop), {
    const recording = globalThis.mode13page && globalThis.mode13page.recording;
    if (!recording) return 0;
    if (stop) recording.stopVideo(); else recording.toggleVideo();
    return 1;
});
// clang-format on

}  // namespace

void capture_still() {
    if (!page_still(last_presented_pixels(), display::width * display::height, last_presented_dac()))
        std::fprintf(stderr, "mode13: Ctrl+F5 stills are not available on this page\n");
}

void toggle_capture_video() {
    if (!page_video(0)) std::fprintf(stderr, "mode13: Ctrl+F7 videos are not available on this page\n");
}

void stop_capture_video() { page_video(1); }

}  // namespace machine::host
