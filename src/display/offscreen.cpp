// The off-screen ports: one the size of the screen where the 2D scenes compose each frame,
// and a larger one holding the picture that the quadrant pan scene pans over.
#include "display/surfaces.h"
#include "platform/rtl.h"

namespace {

// The "%s" of the two launch messages names the kind of system that failed.
constexpr const char* bitmap_system = "memory bitmap";

void allocate_records(Bitmap** bitmap, Port** port) {
    *bitmap = allocate_bitmap_record();
    *port = allocate_port_record();
    if (!*bitmap || !*port) {
        print_out("ERROR: Unable to malloc offscreen structures\n");
        exit_program(1);
    }
}

void take_screen_attributes(Bitmap* bitmap, int width, int height) {
    bitmap->width = static_cast<int16_t>(width);
    bitmap->height = static_cast<int16_t>(height);
    if (!screen_bitmap) return;
    bitmap->bits_per_pixel = screen_bitmap->bits_per_pixel;
    bitmap->planes = screen_bitmap->planes;
    bitmap->device = screen_bitmap->device;
    bitmap->layout = screen_bitmap->layout;
}

void launch_memory_bitmap(Bitmap* bitmap, const char* message) {
    if (init_memory_bitmap(bitmap) != 0) {
        close_bitmap(bitmap);
        print_out(message, bitmap_system);
        exit_program(1);
    }
}

// Makes the port current on its bitmap, sized to it and clipped to itself.
Rect open_port(Port* port, Bitmap* bitmap) {
    init_port(port);
    attach_bitmap(bitmap);
    set_port_size(bitmap->width, bitmap->height);
    Rect rect = port_rectangle();
    set_clip_rectangle(rect);
    return rect;
}

}  // namespace

void set_up_offscreen_surfaces() {
    screen_port = current_port();
    screen_bitmap = port_bitmap(screen_port);

    allocate_records(&offscreen_bitmap, &offscreen_port);
    allocate_records(&pan_bitmap, &pan_port);

    int screen_width = screen_bitmap ? screen_bitmap->width : 320;
    int screen_height = screen_bitmap ? screen_bitmap->height : 200;
    take_screen_attributes(offscreen_bitmap, screen_width, screen_height);
    take_screen_attributes(pan_bitmap, 520, 400);

    launch_memory_bitmap(offscreen_bitmap, "ERROR: Unable to launch offscreen1 %s system\n");
    launch_memory_bitmap(pan_bitmap, "ERROR: Unable to launch offscreen2 %s system\n");

    Rect offscreen_rect = open_port(offscreen_port, offscreen_bitmap);
    erase_rectangle(offscreen_rect);
    set_pen_size(1, 10);

    open_port(pan_port, pan_bitmap);
    draw_pcx_file("dl_back.pcx", nullptr, nullptr);
    set_pen_colour(0);

    make_port_current(screen_port);
    screen_rect = port_rectangle();
    erase_rectangle(screen_rect);
    set_pen_colour(1);
}
