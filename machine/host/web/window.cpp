// The host window in a browser: the page's canvas. The picture goes to the canvas as RGBA
// (the page scales it, sharp, at 4:3 or square), or in the crt look drawn here at the
// canvas's size in the screen's own pixels; the page queues the keys and mouse it sees, and
// the machine reads them here. Full screen and pointer lock belong to the page, since a
// browser grants them only from a user's gesture.
//
// Sections: state; events; opening and closing; showing.
#include "host/window.h"

#include <emscripten.h>

#include <chrono>
#include <vector>

#include "devices/display.h"
#include "devices/pointer.h"
#include "dos/console.h"
#include "dos/rtl_state.h"
#include "host/capture.h"
#include "host/crt_look.h"
#include "host/look.h"
#include "host/picture_conversion.h"

namespace machine::host {

// ---- state ---------------------------------------------------------------------------

namespace {

constexpr int picture_pixels = display::width * display::height;
// Events are read at most this often, so that a show polling keys in a busy loop stays cheap.
constexpr auto event_interval = std::chrono::milliseconds(2);

bool open = false;
std::chrono::steady_clock::time_point last_pump{};
uint32_t rgba[picture_pixels];
CrtLook crt_look;
std::vector<uint32_t> crt_picture;

// The kinds of the page's queued events, as page.js writes them.
enum PageEvent { no_event = 0, key = 1, extended_key = 2, motion = 3, buttons = 4, capture_key = 5, look_key = 6 };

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
// The next queued event: its kind, with its values in values[0] and values[1].
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(int, page_next_event, (double* values), {
    const event = globalThis.mode13page.nextEvent();
    if (!event) return 0;
    HEAPF64[values >> 3] = event[1] || 0;
    HEAPF64[(values >> 3) + 1] = event[2] || 0;
    return event[0];
});
// clang-format on
// The picture (width x height), where the pointer is on it and the show's phase (the page
// shows them to whoever watches or tests).
// JavaScript, which the C++ formatter would break:
// clang-format off
EM_JS(void, page_present, (const uint32_t* pixels, int width, int height, int pointer_x, int pointer_y, int phase), {
    globalThis.mode13page.present(HEAPU8.subarray(pixels, pixels + width * height * 4), pointer_x, pointer_y, phase,
                                  width, height);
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

// F9: the other look.
void switch_look() {
    set_look(current_look() == Look::crt ? Look::sharp : Look::crt);
    page_look_changed(current_look() == Look::crt);
}

}  // namespace

// ---- events --------------------------------------------------------------------------

void pump_window_events() {
    if (!open) return;
    auto now = std::chrono::steady_clock::now();
    if (now - last_pump < event_interval) return;
    last_pump = now;
    double values[2];
    while (int kind = page_next_event(values)) {
        switch (kind) {
            case key: console::push_key(static_cast<int>(values[0])); break;
            case extended_key: console::push_extended_key(static_cast<int>(values[0])); break;
            case motion: pointer::host_motion(values[0], values[1]); break;
            case buttons: pointer::host_buttons(static_cast<int>(values[0])); break;
            // The capture keys are the machine's own, as in the native window: Ctrl+F5 or Ctrl+F7.
            case capture_key: values[0] == 5 ? capture_still() : toggle_capture_video(); break;
            case look_key: switch_look(); break;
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
}

bool window_is_open() { return open; }

bool window_is_fullscreen() { return open && page_is_fullscreen(); }

// ---- showing -------------------------------------------------------------------------

void show_in_window(const uint8_t* pixels, const uint8_t* dac) {
    int x, y, held;
    pointer::read(&x, &y, &held);
    int size[2];
    page_picture_size(size);
    if (crt_look_shown_at(current_look(), size[0], size[1])) {
        auto started = std::chrono::steady_clock::now();
        crt_picture.resize(static_cast<size_t>(size[0]) * size[1]);
        crt_look.draw(pixels, dac, size[0], size[1], crt_picture.data(), size[0], PixelOrder::rgba_bytes);
        page_crt_look_drawn(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        page_present(crt_picture.data(), size[0], size[1], x, y, rtl::show_phase());
        pump_window_events();
        return;
    }
    // Bytes R, G, B, A in memory, as the canvas takes them.
    uint32_t colour[256];
    for (int i = 0; i < 256; ++i)
        colour[i] = widen_dac_component(dac[i * 3]) | widen_dac_component(dac[i * 3 + 1]) << 8 |
                    widen_dac_component(dac[i * 3 + 2]) << 16 | 0xff000000u;
    for (int i = 0; i < picture_pixels; ++i) rgba[i] = colour[pixels[i]];
    page_present(rgba, display::width, display::height, x, y, rtl::show_phase());
    pump_window_events();
}

}  // namespace machine::host
