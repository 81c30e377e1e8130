// The keyboard and pointer are brought up to date at each read, from the script and the window.
#include "host/input.h"

#include "dos/clock.h"
#include "host/input_script.h"
#include "host/pause.h"
#include "host/window.h"

namespace machine::host {

void poll_input() {
    apply_due_script_events(static_cast<uint32_t>((clock::now_us() + clock::held_us()) / 10000));
    if (window_is_open()) pump_window_events();
    hold_while_paused();
}

}  // namespace machine::host
