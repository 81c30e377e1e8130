// The host window on SDL2. The 320 x 200 picture is shown with each pixel 1.2 times as tall
// as wide (or square), scaled by the largest whole number that fits, nearest neighbour,
// centred with black bars; in the crt look it fills the largest area of its aspect that
// fits instead, drawn by the crt look at that size in the screen's own pixels. Alt+Enter
// toggles full screen (the mouse is grabbed only there); F9 switches the look. Space and
// Pause pause the show; Page Down, Page Up and Home go to another phase. The title says the
// phase, the show time, the look and the pause.
//
// Sections: state; picture placement; title; events; opening and closing; showing.
#include "host/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "devices/display.h"
#include "devices/pointer.h"
#include "dos/console.h"
#include "dos/rtl_state.h"
#include "host/capture.h"
#include "host/crt_look.h"
#include "host/look.h"
#include "host/pause.h"
#include "host/phase_jump.h"
#include "host/picture_conversion.h"
#include "host/presentation.h"
#include "host/quiet_stderr.h"
#include "host/window_title.h"
#include "platform/check.h"
#include "settings/settings.h"

namespace machine::host {

// ---- state ---------------------------------------------------------------------------

namespace {

constexpr int picture_width = display::width;
constexpr int picture_height = display::height;
// Events are read at most this often, so that a show polling keys in a busy loop stays cheap.
constexpr auto event_interval = std::chrono::milliseconds(2);
// The title's phase and time change at most this often; a pause or a look shows at once.
constexpr auto title_interval = std::chrono::seconds(1);

struct HostWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* crt_texture = nullptr;  // the crt look, crt_width x crt_height
    int crt_width = 0, crt_height = 0;
    // Where the picture was last drawn, in the window's coordinates.
    int drawn_x = 0, drawn_y = 0, drawn_width = 0, drawn_height = 0;
    bool fullscreen = false;
    int buttons = 0;
    std::chrono::steady_clock::time_point last_pump{};
    std::string title;
    bool title_paused = false, title_crt = false;
    std::chrono::steady_clock::time_point title_set{};
    int windowed_width = 0, windowed_height = 0;  // the size before full screen
};
HostWindow host;
CrtLook crt_look;
// The frame shown, for drawing it again at another size or in the other look.
uint8_t shown_pixels[picture_width * picture_height];
uint8_t shown_dac[256 * 3];

// The picture's height on the host before scaling: 240 rows for 4:3, 200 for square pixels.
int shown_height() { return settings().aspect_4_3 ? picture_height * 6 / 5 : picture_height; }

// ---- picture placement ---------------------------------------------------------------

// The largest area of the picture's aspect that fits, centred: where the crt look goes.
SDL_Rect aspect_rect(int area_width, int area_height) {
    int tall = shown_height();
    SDL_Rect r;
    if (area_width * tall <= area_height * picture_width) {
        r.w = area_width;
        r.h = std::max(1, area_width * tall / picture_width);
    } else {
        r.h = area_height;
        r.w = std::max(1, area_height * picture_width / tall);
    }
    r.x = (area_width - r.w) / 2;
    r.y = (area_height - r.h) / 2;
    return r;
}

// Where the sharp picture goes in an area of this size: the largest whole scale that fits,
// or, in an area smaller than the picture, the largest size that keeps the aspect.
SDL_Rect picture_rect(int area_width, int area_height) {
    int tall = shown_height();
    int scale = std::min(area_width / picture_width, area_height / tall);
    if (scale < 1) return aspect_rect(area_width, area_height);
    SDL_Rect r{0, 0, picture_width * scale, tall * scale};
    r.x = (area_width - r.w) / 2;
    r.y = (area_height - r.h) / 2;
    return r;
}

// The picture as last drawn, in the window's own coordinates (which a high-density screen
// counts in fewer pixels than the renderer); before the first drawing, where it will be.
SDL_Rect picture_rect_in_window() {
    if (host.drawn_width > 0) return SDL_Rect{host.drawn_x, host.drawn_y, host.drawn_width, host.drawn_height};
    int w, h;
    SDL_GetWindowSize(host.window, &w, &h);
    return picture_rect(w, h);
}

// The crt look at the size of `area`, into a texture of that size.
bool draw_crt(const SDL_Rect& area) {
    if (!host.crt_texture || host.crt_width != area.w || host.crt_height != area.h) {
        if (host.crt_texture) SDL_DestroyTexture(host.crt_texture);
        host.crt_texture =
            SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, area.w, area.h);
        if (!host.crt_texture) return false;
        host.crt_width = area.w;
        host.crt_height = area.h;
    }
    void* target;
    int pitch;
    if (SDL_LockTexture(host.crt_texture, nullptr, &target, &pitch) != 0) return false;
    crt_look.draw(shown_pixels, shown_dac, area.w, area.h, static_cast<uint32_t*>(target), pitch / 4, PixelOrder::argb);
    SDL_UnlockTexture(host.crt_texture);
    return true;
}

void redraw() {
    int w, h;
    SDL_GetRendererOutputSize(host.renderer, &w, &h);
    SDL_Rect crt_area = aspect_rect(w, h);
    bool crt = crt_look_shown_at(current_look(), crt_area.w, crt_area.h) && draw_crt(crt_area);
    SDL_Rect target = crt ? crt_area : picture_rect(w, h);
    int window_width, window_height;
    SDL_GetWindowSize(host.window, &window_width, &window_height);
    auto in_window = [&](int pixels) { return pixels * window_width / std::max(1, w); };
    host.drawn_x = in_window(target.x), host.drawn_y = in_window(target.y);
    host.drawn_width = std::max(1, in_window(target.w)), host.drawn_height = std::max(1, in_window(target.h));
    SDL_SetRenderDrawColor(host.renderer, 0, 0, 0, 255);
    SDL_RenderClear(host.renderer);
    SDL_RenderCopy(host.renderer, crt ? host.crt_texture : host.texture, nullptr, &target);
    SDL_RenderPresent(host.renderer);
}

// ---- title ---------------------------------------------------------------------------

void update_title(std::chrono::steady_clock::time_point now) {
    bool is_paused = paused(), crt = current_look() == Look::crt;
    bool at_once = is_paused != host.title_paused || crt != host.title_crt;
    if (!at_once && now - host.title_set < title_interval) return;
    std::string title = window_title(rtl::show_phase(), last_presented_ticks(), crt, is_paused);
    if (title == host.title) return;
    host.title = title;
    host.title_paused = is_paused;
    host.title_crt = crt;
    host.title_set = now;
    SDL_SetWindowTitle(host.window, title.c_str());
}

// ---- events --------------------------------------------------------------------------

void set_fullscreen(bool on) {
    if (on && !host.fullscreen) SDL_GetWindowSize(host.window, &host.windowed_width, &host.windowed_height);
    host.fullscreen = on;
    SDL_SetWindowFullscreen(host.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Full screen grabs the mouse and reads its motion unbounded; a window leaves it free.
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
}

// PC scan codes of the keys that DOS gives as a 0 byte and then the scan code; 0 for others.
int extended_scan_code(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: return 72;
        case SDLK_DOWN: return 80;
        case SDLK_LEFT: return 75;
        case SDLK_RIGHT: return 77;
        case SDLK_HOME: return 71;
        case SDLK_END: return 79;
        case SDLK_PAGEUP: return 73;
        case SDLK_PAGEDOWN: return 81;
        case SDLK_INSERT: return 82;
        case SDLK_DELETE: return 83;
        default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) return 59 + static_cast<int>(key - SDLK_F1);
    return 0;
}

// F9: the other look, said in the title and on standard error, shown at once.
void switch_look() {
    set_look(current_look() == Look::crt ? Look::sharp : Look::crt);
    update_title(std::chrono::steady_clock::now());
    std::fprintf(stderr, "mode13: %s\n", current_look() == Look::crt ? "the crt look" : "sharp pixels");
    redraw();
}

void key_down(const SDL_KeyboardEvent& event) {
    SDL_Keycode key = event.keysym.sym;
    bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    if (enter && (event.keysym.mod & KMOD_ALT)) {
        if (!event.repeat) set_fullscreen(!host.fullscreen);
        return;
    }
    // The capture keys are the machine's own: the show never sees them.
    if ((key == SDLK_F5 || key == SDLK_F7) && (event.keysym.mod & KMOD_CTRL)) {
        if (event.repeat) return;
        if (key == SDLK_F5) capture_still();
        else toggle_capture_video();
        return;
    }
    // So are the look's, the pause's and the phase keys (the show reads no key but Escape).
    if (key == SDLK_F9) {
        if (!event.repeat) switch_look();
        return;
    }
    if (key == SDLK_SPACE || key == SDLK_PAUSE || key == SDLK_PAGEDOWN || key == SDLK_PAGEUP || key == SDLK_HOME) {
        if (event.repeat) return;
        if (key == SDLK_PAGEDOWN) jump_to_next_phase();
        else if (key == SDLK_PAGEUP) jump_to_previous_phase();
        else if (key == SDLK_HOME) jump_to_start();
        else toggle_pause();
        return;
    }
    if (key == SDLK_ESCAPE) {
        console::push_key(27);
        end_pause();  // so that the show reads it
    } else if (enter) {
        console::push_key(13);
    } else if (key == SDLK_BACKSPACE) {
        console::push_key(8);
    } else if (key == SDLK_TAB) {
        console::push_key(9);
    } else if (int scan = extended_scan_code(key)) {
        console::push_extended_key(scan);
    }
}

// Printable characters come as text, so that the keyboard layout and Shift are the host's.
// The space is the pause key's.
void text_input(const char* text) {
    for (const char* c = text; *c; ++c) {
        auto byte = static_cast<unsigned char>(*c);
        if (byte > 32 && byte < 127) console::push_key(byte);
    }
}

void mouse_motion(const SDL_MouseMotionEvent& event) {
    SDL_Rect picture = picture_rect_in_window();
    MODE13_CHECK(picture.w > 0 && picture.h > 0, "picture of %d x %d in the window", picture.w, picture.h);
    pointer::host_motion(event.xrel * static_cast<double>(picture_width) / picture.w,
                         event.yrel * static_cast<double>(picture_height) / picture.h);
    if (!host.fullscreen) {
        SDL_Point at{event.x, event.y};
        SDL_ShowCursor(SDL_PointInRect(&at, &picture) ? SDL_DISABLE : SDL_ENABLE);
    }
}

void mouse_button(const SDL_MouseButtonEvent& event) {
    int bit = event.button == SDL_BUTTON_LEFT ? 1 : event.button == SDL_BUTTON_RIGHT ? 2 : 0;
    if (event.state == SDL_PRESSED) host.buttons |= bit;
    else host.buttons &= ~bit;
    pointer::host_buttons(host.buttons);
}

void handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:  // closing the window is Escape
            console::push_key(27);
            end_pause();
            break;
        case SDL_KEYDOWN: key_down(event.key); break;
        case SDL_TEXTINPUT: text_input(event.text.text); break;
        case SDL_MOUSEMOTION: mouse_motion(event.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: mouse_button(event.button); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                redraw();
            break;
        default: break;
    }
}

// The largest whole scale at which the window fits the desktop, leaving room for its frame;
// 0 when the desktop's size is not known.
int desktop_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
    constexpr int frame_allowance = 64;
    int scale = std::min(usable.w / picture_width, (usable.h - frame_allowance) / shown_height());
    return std::max(scale, 1);
}

// MODE13_SCALE, or the largest that fits; a scale asked for that does not fit is reduced,
// saying so, since a window larger than the screen shows only part of the picture.
int window_scale() {
    int asked = settings().scale;
    int fits = desktop_scale();
    if (asked == 0) return fits > 0 ? fits : 2;
    if (fits == 0 || asked <= fits) return asked;
    std::fprintf(stderr, "mode13: MODE13_SCALE=%d does not fit the screen; using %d\n", asked, fits);
    return fits;
}

// SDL's video on a display. Without one SDL still starts its offscreen driver, whose window
// nobody sees: that is no window.
bool start_video(std::string* reason) {
    // SIGINT and SIGTERM are the machine's, which ends the run properly (dos/run_signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
        QuietStandardError quiet(debug_enabled("window"));
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *reason = SDL_GetError();
            return false;
        }
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        *reason = std::string("no display to open it on; SDL offers only its ") + driver + " driver";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

}  // namespace

void pump_window_events() {
    if (!host.window) return;
    auto now = std::chrono::steady_clock::now();
    if (now - host.last_pump < event_interval) return;
    host.last_pump = now;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    update_title(now);
}

// ---- opening and closing -------------------------------------------------------------

bool open_window(std::string* reason) {
    plug_in();
    if (host.window) return true;
    if (!start_video(reason)) return false;
    // After a phase jump, the new window takes the old one's place and size.
    const Handover& from = handover();
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width, height;
    if (from.given && from.width > 0 && from.height > 0) {
        x = from.x, y = from.y, width = from.width, height = from.height;
    } else {
        int scale = window_scale();
        width = picture_width * scale;
        height = shown_height() * scale;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    host.title = window_title(0, 0, current_look() == Look::crt, false);
    host.title_crt = current_look() == Look::crt;
    host.window = SDL_CreateWindow(host.title.c_str(), x, y, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (host.window) host.renderer = SDL_CreateRenderer(host.window, -1, 0);
    if (host.renderer)
        host.texture = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         picture_width, picture_height);
    if (!host.texture) {
        *reason = SDL_GetError();
        close_window();
        return false;
    }
    SDL_SetWindowMinimumSize(host.window, picture_width, shown_height());
    set_fullscreen(from.given ? from.fullscreen : settings().fullscreen);
    show_in_window(display::memory(), display::dac());
    release_old_window();
    return true;
}

void close_window() {
    if (host.crt_texture) SDL_DestroyTexture(host.crt_texture);
    if (host.texture) SDL_DestroyTexture(host.texture);
    if (host.renderer) SDL_DestroyRenderer(host.renderer);
    if (host.window) {
        SDL_DestroyWindow(host.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    } else if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    host = HostWindow{};
}

bool window_is_open() { return host.window != nullptr; }

bool window_is_fullscreen() { return host.fullscreen; }

void window_geometry(int* x, int* y, int* width, int* height, bool* fullscreen) {
    SDL_GetWindowPosition(host.window, x, y);
    SDL_GetWindowSize(host.window, width, height);
    *fullscreen = host.fullscreen;
    if (host.fullscreen && host.windowed_width > 0) {
        *width = host.windowed_width;
        *height = host.windowed_height;
    }
}

// ---- showing -------------------------------------------------------------------------

void show_in_window(const uint8_t* pixels, const uint8_t* dac) {
    std::memcpy(shown_pixels, pixels, sizeof shown_pixels);
    std::memcpy(shown_dac, dac, sizeof shown_dac);
    void* target;
    int pitch;
    if (SDL_LockTexture(host.texture, nullptr, &target, &pitch) != 0) return;
    convert_picture(pixels, dac, static_cast<uint32_t*>(target), pitch / 4);
    SDL_UnlockTexture(host.texture);
    redraw();
    pump_window_events();
    update_title(std::chrono::steady_clock::now());
}

}  // namespace machine::host
