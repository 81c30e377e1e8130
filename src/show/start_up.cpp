// Start-up in its fixed order, and the fatal exit that the CD audio calls when a request fails.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "assets/assets.h"
#include "cdaudio/cdaudio.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/kit2d.h"
#include "platform/kit3d.h"
#include "platform/rtl.h"
#include "show/show.h"

namespace {

// The pointer devices asked about, in this order; the empty entry closes the list.
const PointerDevice pointer_probe_order[] = {
    {PointerKind::serial_microsoft, 0x3F8, 4},
    {PointerKind::serial_microsoft, 0x2F8, 3},
    {PointerKind::serial_mouse_systems, 0x3F8, 4},
    {PointerKind::serial_mouse_systems, 0x2F8, 3},
    {PointerKind::dos_driver, 0, 0},
    {PointerKind::none, 0, 0},
};

// Entry 0 keeps what output_palette already holds, because the loop starts at 1, yet the write
// covers the full range 0 to 255.
void whiten_display() {
    for (int i = 1; i < 256; ++i) output_palette[i] = {0xFFFF, 0xFFFF, 0xFFFF};
    write_palette_range(0, 255, output_palette);
}

}  // namespace

void open_display_and_pointer() {
    // The kit takes all its memory from the show's heap.
    set_kit_memory_operations(heap_allocate, heap_release);
    int error = open_2d_kit(320, 200, 8, 1);
    if (error != 0) {
        print_out("Graphics Initialization error #%d\n", error);
        exit_program(2);
    }
    set_graphics_mode();
    erase_rectangle(port_rectangle());

    // The kind is tested before the probe, so the closing entry stops the walk and is never probed
    // itself; the first device that answers wins.
    const PointerDevice* device = pointer_probe_order;
    while (device->kind != PointerKind::none && !pointer_device_present(*device)) ++device;
    if (device->kind == PointerKind::none) {
        print_out("Mouse input device not located");
        exit_program(1);
    }
    open_pointer_device(*device);
    set_pointer_motion_ratio(2, 2);
    set_pointer_tracking(true);

    open_3d_kit("DOS");
}

void start_up() {
    open_display_and_pointer();
    load_shapes_and_textures();
    set_up_camera();
    build_world_scene();
    load_pictures();
    set_up_offscreen_surfaces();
    build_tables();
    start_cd_audio();
    whiten_display();
    // Needs both the loaded shape 0 and the camera, so it can only follow those steps; the
    // rectangle goes into the four bg_window variables.
    get_shape_screen_rectangle(shape_table[0], show_camera, &bg_window_x, &bg_window_y, &bg_window_width,
                               &bg_window_rows);
}

void fatal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    // The measuring pass uses up the list it is given, so it works on a copy and args stays fresh
    // for the pass that writes.
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // The measured length leaves out the closing zero, hence the extra byte: a 7-character message
    // gets 8. When formatting fails or yields nothing, the single zero byte prints as an empty
    // message.
    std::vector<char> message(length > 0 ? length + 1 : 1, '\0');
    if (length > 0) std::vsnprintf(message.data(), message.size(), format, args);
    va_end(args);
    // The finished text goes in as an argument, so a percent sign inside it is not read as a
    // format again.
    print_error("Fatal Error - '%s'\n", message.data());
    exit_program(1);
}
