// Frame input: the key read and the three mouse handlers that every scene frame runs once.
#include "show/frame_input.h"

#include <cstring>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "platform/check.h"
#include "platform/dos.h"
#include "platform/kit2d.h"
#include "platform/rtl.h"
#include "show/show_state.h"

int32_t last_key = 0;
float spin_speed = 0.0f;
float steer_speed_x = 0.0f;
float steer_speed_y = 0.0f;
uint32_t effect_toggle_ticks = 0;
uint32_t pan_backward_ticks = 0;
int32_t pan_backward = 0;
int32_t pan_palette_choice = 0;

namespace {

constexpr int button_1 = 1;
constexpr int button_2 = 2;
// A button-2 press counts only when more than this many ticks have passed since the last
// one that counted, so that a held button toggles at a steady pace.
constexpr uint32_t button_2_debounce_ticks = 20;

// Steps palette_choice, wrapping to 0 at the bound; >= so that a value already past the
// bound wraps too instead of running off the end of the palette table.
void advance_palette_choice(int32_t bound) {
    palette_choice += 1;
    if (palette_choice >= bound) palette_choice = 0;
}

}  // namespace

int read_key() {
    int byte = direct_console_input();
    if (byte < 0) {
        last_key = 0;
    } else if (byte == 0) {
        // An extended key: its scan code follows the zero byte.
        int scan = direct_console_input();
        last_key = scan < 0 ? 0 : (scan | 0x80);
    } else {
        last_key = byte;
    }
    return last_key;
}

void read_mouse_early() {
    int x, y, buttons;
    read_pointer_state(&x, &y, &buttons);
    spin_speed = -(static_cast<float>(x - 160) * 0.125f);

    if (buttons & button_1) {
        advance_palette_choice(6);
        install_palette_choice();
        now_ticks = read_clock();
    }
    if (buttons & button_2) {
        if (read_clock() - effect_toggle_ticks > button_2_debounce_ticks) {
            palette_effect = palette_effect == 1 ? 2 : 1;
            effect_toggle_ticks = read_clock();
        }
    }
}

void read_mouse_shapes() {
    int x, y, buttons;
    read_pointer_state(&x, &y, &buttons);
    steer_speed_x = -(static_cast<float>(x - 160) * 0.25f);
    steer_speed_y = static_cast<float>(y - 100) * 0.5f;

    if (buttons & button_1) {
        advance_palette_choice(7);
        if (palette_direct) show_palette_choice();
        else install_palette_choice();
    }
}

void pick_other_pan_palette() {
    int n;
    do {
        n = static_cast<int>(next_random() * (1.0 / 32768.0) * 4.0);
    } while (n == pan_palette_choice);
    pan_palette_choice = n;
    MODE13_CHECK(n >= 0 && n < 4, "pan palette %d", n);
    std::memcpy(output_palette, pan_palettes[n], sizeof output_palette);
}

void read_mouse_pan() {
    int x, y, buttons;
    read_pointer_state(&x, &y, &buttons);

    if (buttons & button_1) pick_other_pan_palette();
    if (buttons & button_2) {
        if (read_clock() - pan_backward_ticks > button_2_debounce_ticks) {
            pan_backward = pan_backward ? 0 : 1;
            pan_backward_ticks = read_clock();
        }
    }
}
