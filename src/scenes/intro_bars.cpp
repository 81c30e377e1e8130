// Intro bars: an intro picture shown complemented for a moment, then pattern-filled bars
// and columns appearing on a tick schedule, in a fill pattern drawn afresh every frame so
// that they flicker.
#include "assets/assets.h"
#include "display/surfaces.h"
#include "platform/kit2d.h"
#include "platform/rtl.h"
#include "scenes/scene_frame.h"
#include "scenes/scenes.h"
#include "show/show_state.h"

int32_t bar_pattern = 0;

namespace {

// One row of the schedule: drawn on every frame once the scene's count passes `after`.
// A horizontal bar is centred on `centre` (y); a column reaches w left of its centre line
// (x) and h right of it, the two extents being different values on purpose.
struct ScheduledBar {
    uint32_t after;
    bool column;
    int centre;
};
constexpr ScheduledBar bar_schedule[8] = {
    {67, false, 25}, {111, false, 75}, {155, false, 125}, {199, false, 175},
    {237, true, 40}, {278, true, 120}, {321, true, 200},  {365, true, 280},
};

// The scene's own count: t restarts with each sub-phase at the lead the timeline chose.
uint32_t bars_time() { return now_ticks - show_start_ticks - bars_time_base; }

// The rectangles end at 319 and 199 (exclusive) as the schedule gives them.
Rect bar_rectangle(const ScheduledBar& bar) {
    Rect rect;
    if (bar.column) {
        set_rectangle(&rect, bar.centre - column_half_width, 0, bar.centre + bar_half_height, 199);
    } else {
        set_rectangle(&rect, 0, bar.centre - bar_half_height, 319, bar.centre + bar_half_height);
    }
    return rect;
}

// The sub-phase's picture, every colour index complemented, from x = 80; a slot outside the
// pair, or one that holds no picture, draws nothing.
void show_intro_picture() {
    make_port_current(offscreen_port);
    set_raster_operation(raster_complement);
    erase_rectangle(port_rectangle());
    if (background_slot >= 0 && background_slot <= 1) {
        Rect target;
        set_rectangle(&target, 80, 0, 320, 199);
        draw_held_picture(intro_pictures[background_slot], &target);
    }
    set_raster_operation(raster_replace);
    show_offscreen_port();
}

}  // namespace

void intro_bars_frame() {
    if (!early_frame_begins()) return;

    if (phase_first_frame) {
        phase_first_frame = 0;
        show_intro_picture();
    }

    bar_pattern = next_random() / 1024;
    make_port_current(offscreen_port);
    set_raster_operation(raster_replace);

    // Until the first bar is due the port keeps what it holds (the picture, if any).
    if (bars_time() > bar_schedule[0].after) {
        erase_rectangle(port_rectangle());
        fill_rectangle_with_pattern(bar_rectangle(bar_schedule[0]), bar_pattern);
    }
    for (int row = 1; row < 8; ++row)
        if (bars_time() > bar_schedule[row].after)
            fill_rectangle_with_pattern(bar_rectangle(bar_schedule[row]), bar_pattern);

    set_raster_operation(raster_replace);
    show_offscreen_port();
}
