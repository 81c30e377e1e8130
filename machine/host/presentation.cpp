// Hands each presented frame to the window and to the hooks.
#include "host/presentation.h"

#include <cstring>
#include <utility>
#include <vector>

#include "dos/host_hooks.h"
#include "dos/rtl_state.h"
#include "host/input.h"
#include "host/pause.h"
#include "host/window.h"
#include "machine.h"

namespace machine::host {

namespace {
struct Hook {
    int id;
    FrameHook call;
};
std::vector<Hook> hooks;
// A hook may add or remove hooks (a recorder that stops itself): while frames are being
// handed out, additions wait here and removals only empty their entry.
std::vector<Hook> hooks_added_meanwhile;
bool delivering = false;
int next_hook_id = 1;

uint8_t last_pixels[display::width * display::height];
uint8_t last_dac[256 * 3];
uint32_t last_ticks = 0;

int held_until_phase = 0;
FrameHook on_phase_reached;
}  // namespace

void plug_in() {
    display::set_presenter(present_frame);
    host_hooks::set_input_poll(poll_input);
    host_hooks::set_shutdown(stop_machine);
}

int add_frame_hook(FrameHook hook) {
    plug_in();
    (delivering ? hooks_added_meanwhile : hooks).push_back({next_hook_id, std::move(hook)});
    return next_hook_id++;
}

void remove_frame_hook(int id) {
    for (std::vector<Hook>* list : {&hooks, &hooks_added_meanwhile}) {
        for (Hook& h : *list)
            if (h.id == id) h.call = nullptr;
        if (!delivering) std::erase_if(*list, [](const Hook& h) { return !h.call; });
    }
}

void present_frame(const PresentedFrame& frame) {
    std::memcpy(last_pixels, frame.pixels, sizeof last_pixels);
    std::memcpy(last_dac, frame.dac, sizeof last_dac);
    last_ticks = frame.ticks;
    if (held_until_phase > 0) {
        if (rtl::show_phase() < held_until_phase) return;
        held_until_phase = 0;
        if (FrameHook reached = std::move(on_phase_reached)) reached(frame);
    }
    if (window_is_open()) show_in_window(frame.pixels, frame.dac);
    delivering = true;
    for (Hook& h : hooks)
        if (h.call) h.call(frame);
    delivering = false;
    std::erase_if(hooks, [](const Hook& h) { return !h.call; });
    for (Hook& h : hooks_added_meanwhile) hooks.push_back(std::move(h));
    hooks_added_meanwhile.clear();
    hold_while_paused();
}

const uint8_t* last_presented_pixels() { return last_pixels; }
const uint8_t* last_presented_dac() { return last_dac; }
uint32_t last_presented_ticks() { return last_ticks; }

void hold_frames_until_phase(int phase, FrameHook on_reached) {
    held_until_phase = phase;
    on_phase_reached = phase > 0 ? std::move(on_reached) : nullptr;
    std::memset(last_pixels, 0, sizeof last_pixels);
    std::memset(last_dac, 0, sizeof last_dac);
    last_ticks = 0;
}

bool frames_held() { return held_until_phase > 0; }

}  // namespace machine::host
