// Opening and closing the 2D kit on the display, and the memory operations it is handed.
#include "devices/display.h"
#include "kit2d/kit_state.h"
#include "settings/settings.h"

namespace {

using namespace machine::kit2d;

void set_up_screen(KitState& k) {
    namespace display = machine::display;
    k.screen_bitmap = Bitmap{display::width, display::height,  8, 1, device_display, layout_linear,
                             display::width, display::memory()};
    Port& port = k.screen_port;
    port = Port{};
    port.bitmap = &k.screen_bitmap;
    port.port_rect = Rect{0, 0, display::width, display::height};
    port.clip_rect = port.port_rect;
    port.pen_width = port.pen_height = 1;
    port.pen_colour = 255;
    port.background_colour = 0;
    port.raster_op = raster_replace;
    k.current = &port;
}

}  // namespace

int open_2d_kit(int width, int height, int bits_per_pixel, int planes) {
    long error;
    if (machine::fault_value("kit2d-open", &error)) return int(error);
    namespace display = machine::display;
    if (width != display::width || height != display::height || bits_per_pixel != 8 || planes != 1)
        return error_unsupported_mode;
    KitState& k = kit();
    set_up_screen(k);
    k.memory_bitmap_calls = 0;
    return 0;
}

// The display is always in its one graphics mode; nothing is seen to change.
void set_graphics_mode() {}

void close_2d_kit() {
    release_scratch();
    kit().current = nullptr;
}

void set_kit_memory_operations(KitAllocate allocate, KitRelease release) {
    KitState& k = kit();
    // Both or neither: a block must go back through the release that matches its allocate.
    if (allocate && release) {
        k.allocate = allocate;
        k.release = release;
    } else {
        k.allocate = nullptr;
        k.release = nullptr;
    }
}
