// The title's words.
#include "host/window_title.h"

#include <cstdio>

namespace machine::host {

namespace {
constexpr int show_phases = 34;
}

std::string window_title(int phase, uint32_t ticks, bool crt_look, bool paused) {
    std::string title = "mode13";
    if (phase >= 1 && phase <= show_phases) {
        char where[64];
        uint32_t seconds = ticks / 100;
        std::snprintf(where, sizeof where, " - phase %d of %d - %u:%02u", phase, show_phases, seconds / 60,
                      seconds % 60);
        title += where;
    }
    if (crt_look) title += " - crt look";
    if (paused) title += " - paused";
    return title;
}

}  // namespace machine::host
