// Hands each presented frame to the window and to the hooks.
#include "host/presentation.h"

#include <utility>
#include <vector>

#include "dos/host_hooks.h"
#include "host/input.h"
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
    if (window_is_open()) show_in_window(frame.pixels, frame.dac);
    delivering = true;
    for (Hook& h : hooks)
        if (h.call) h.call(frame);
    delivering = false;
    std::erase_if(hooks, [](const Hook& h) { return !h.call; });
    for (Hook& h : hooks_added_meanwhile) hooks.push_back(std::move(h));
    hooks_added_meanwhile.clear();
}

}  // namespace machine::host
