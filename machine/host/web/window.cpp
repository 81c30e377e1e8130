// The host window in a browser: the page's canvas. A presented frame is kept as the newest
// (display memory and DAC); the page draws the newest at each of the screen's refreshes
// (draw_newest_frame), so that no frame is drawn that the screen never shows: as RGBA at the
// display's 320 x 200 (the page scales it, sharp, at 4:3 or square), or in the crt look drawn
// here at the canvas's size in the screen's own pixels. The page queues the keys and mouse it
// sees, and the machine reads them here. Full screen and pointer lock belong to the page,
// since a browser grants them only from a user's gesture.
//
// Sections: state; events; opening and closing; showing.
#include "host/window.h"

#include <emscripten.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "devices/display.h"
#include "devices/pointer.h"
#include "dos/console.h"
#include "dos/rtl_state.h"
#include "host/capture.h"
#include "host/crt_look.h"
#include "host/look.h"
#include "host/picture_conversion.h"
#include "host/web/page_turns.h"

namespace machine::host {

// ---- state ---------------------------------------------------------------------------

namespace {

constexpr int picture_pixels = display::width * display::height;
// Events are read at most this often, so that a show polling keys in a busy loop stays cheap.
constexpr auto event_interval = std::chrono::milliseconds(2);

bool open = false;
std::chrono::steady_clock::time_point last_pump{};

// The newest presented frame, which the page has not drawn yet while `newest_waiting`.
uint8_t newest_pixels[picture_pixels];
uint8_t newest_dac[256 * 3];
bool newest_waiting = false;

// The page's picture of a frame: `rgba` in sharp pixels, `crt_picture` in the crt look.
struct PagePicture {
    const uint32_t* pixels;
    int width, height;
};
uint32_t rgba[picture_pixels];
CrtLook crt_look;
std::vector<uint32_t> crt_picture;
// The newest frame's picture, made already (for a video the page records), while true.
bool newest_picture_made = false;
PagePicture newest_picture{};

// The kinds of the page's queued events, as page.js writes them: a key, an extended key (its
// scan code), motion (dx, dy in picture pixels), the held buttons, a capture key (5 or 7), the
// look's key (F9), and the pointer placed where the cursor or finger is over the picture (x,
// y, buttons).
enum PageEvent {
    no_event = 0,
    key = 1,
    extended_key = 2,
    motion = 3,
    buttons = 4,
    capture_key = 5,
    look_key = 6,
    place = 7
};

// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(int, page_canvas_open, (), {
    const page = globalThis.mode13page;
    return page && page.canvasOpen() ? 1 : 0;
});
// clang-format on
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(void, page_canvas_close, (), { globalThis.mode13page.canvasClose(); });
// clang-format on
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(int, page_is_fullscreen, (), { return globalThis.mode13page.isFullscreen() ? 1 : 0; });
// clang-format on
// The next queued event: its kind, with its values in values[0] to values[2].
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(int, page_next_event, (double* values), {
    const event = globalThis.mode13page.nextEvent();
    if (!event) return 0;
    for (let i = 0; i < 3; ++i) HEAPF64[(values >> 3) + i] = event[i + 1] || 0;
    return event[0];
});
// clang-format on
// A frame was presented: where the pointer is on it and the show's phase (the page shows them
// to whoever watches or tests, and asks for the frame at the screen's next refresh). True when
// the page wants the frame's picture at once too (it records a video of every frame).
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(int, page_frame_presented, (int pointer_x, int pointer_y, int phase), {
    return globalThis.mode13page.framePresented(pointer_x, pointer_y, phase) ? 1 : 0;
});
// clang-format on
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(void, page_frame_picture, (const uint32_t* pixels, int width, int height), {
    globalThis.mode13page.framePicture(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height);
});
// clang-format on
// The picture (width x height) onto the canvas.
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(void, page_draw, (const uint32_t* pixels, int width, int height), {
    globalThis.mode13page.draw(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height);
});
// clang-format on
// The size of the canvas on the screen, in the screen's own pixels: size[0] x size[1].
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(void, page_picture_size, (int* size), {
    const shown = globalThis.mode13page.pictureSize();
    HEAP32[size >> 2] = shown[0];
    HEAP32[(size >> 2) + 1] = shown[1];
});
// clang-format on
// The look shown (1 for the crt look), for the page's title; and how long a picture in the
// crt look took to draw.
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(void, page_look_changed, (int crt), { globalThis.mode13page.lookChanged(crt); });
EM_JS(void, page_crt_look_drawn, (double milliseconds), { globalThis.mode13page.crtLookDrawn(milliseconds); });
// clang-format on

// F9: the other look, drawn at the screen's next refresh.
void switch_look() {
    set_look(current_look() == Look::crt ? Look::sharp : Look::crt);
    page_look_changed(current_look() == Look::crt);
    newest_picture_made = false;
    newest_waiting = true;
}

}  // namespace

// ---- events --------------------------------------------------------------------------

void pump_window_events() {
    if (!open) return;
    auto now = std::chrono::steady_clock::now();
    if (now - last_pump < event_interval) return;
    last_pump = now;
    double values[3];
    while (int kind = page_next_event(values)) {
        switch (kind) {
            case key: console::push_key(static_cast<int>(values[0])); break;
            case extended_key: console::push_extended_key(static_cast<int>(values[0])); break;
            case motion: pointer::host_motion(values[0], values[1]); break;
            case buttons: pointer::host_buttons(static_cast<int>(values[0])); break;
            // The capture keys are the machine's own, as in the native window: Ctrl+F5 or Ctrl+F7.
            case capture_key: values[0] == 5 ? capture_still() : toggle_capture_video(); break;
            case look_key: switch_look(); break;
            case place:
                pointer::host_place(static_cast<int>(values[0]), static_cast<int>(values[1]),
                                    static_cast<int>(values[2]));
                break;
            default: break;
        }
    }
}

// ---- opening and closing -------------------------------------------------------------

bool open_window(std::string* reason) {
    if (open) return true;
    if (!page_canvas_open()) {
        *reason = "no canvas on this page";
        return false;
    }
    open = true;
    page_look_changed(current_look() == Look::crt);
    show_in_window(display::memory(), display::dac());
    return true;
}

void close_window() {
    if (!open) return;
    page_canvas_close();
    open = false;
    newest_waiting = false;
}

bool window_is_open() { return open; }

bool window_is_fullscreen() { return open && page_is_fullscreen(); }

// ---- showing -------------------------------------------------------------------------

namespace {

// The presentation: display memory through the DAC into the page's picture, bytes R, G, B, A
// in memory: the crt look at the canvas's size on the screen where it is shown there, else the
// display's 320 x 200, as the canvas shows it and a video in the page records it.
PagePicture page_picture(const uint8_t* pixels, const uint8_t* dac) {
    int size[2];
    page_picture_size(size);
    if (crt_look_shown_at(current_look(), size[0], size[1])) {
        auto started = std::chrono::steady_clock::now();
        crt_picture.resize(static_cast<size_t>(size[0]) * size[1]);
        crt_look.draw(pixels, dac, size[0], size[1], crt_picture.data(), size[0], PixelOrder::rgba_bytes);
        page_crt_look_drawn(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        return {crt_picture.data(), size[0], size[1]};
    }
    uint32_t colour[256];
    for (int i = 0; i < 256; ++i)
        colour[i] = widen_dac_component(dac[i * 3]) | widen_dac_component(dac[i * 3 + 1]) << 8 |
                    widen_dac_component(dac[i * 3 + 2]) << 16 | 0xff000000u;
    for (int i = 0; i < picture_pixels; ++i) rgba[i] = colour[pixels[i]];
    return {rgba, display::width, display::height};
}

// The newest frame, if it has not been drawn yet. Returns whether it was.
int draw_newest_frame() {
    if (!newest_waiting || !open) return 0;
    newest_waiting = false;
    PagePicture picture = newest_picture_made ? newest_picture : page_picture(newest_pixels, newest_dac);
    newest_picture_made = false;
    page_draw(picture.pixels, picture.width, picture.height);
    return 1;
}

}  // namespace

void show_in_window(const uint8_t* pixels, const uint8_t* dac) {
    std::memcpy(newest_pixels, pixels, sizeof newest_pixels);
    std::memcpy(newest_dac, dac, sizeof newest_dac);
    newest_waiting = true;
    newest_picture_made = false;
    int x, y, held;
    pointer::read(&x, &y, &held);
    if (page_frame_presented(x, y, rtl::show_phase())) {
        newest_picture = page_picture(pixels, dac);
        newest_picture_made = true;
        page_frame_picture(newest_picture.pixels, newest_picture.width, newest_picture.height);
    }
    note_frame_handed_over();
    pump_window_events();
}

}  // namespace machine::host

// The page calls this at each refresh of the screen, between the program's turns.
extern "C" EMSCRIPTEN_KEEPALIVE int mode13_draw_newest_frame() { return machine::host::draw_newest_frame(); }
