// Placeholder definitions so that the program links while the kit is being written.
#include "platform/kit2d.h"
#include "platform/rtl.h"

#include <cstring>

namespace {
// Set by make_port_current and init_port and handed back by current_port; no drawing function here
// reads it.
Port* current = nullptr;
}  // namespace

int open_2d_kit(int, int, int, int) { return 0; }
void set_graphics_mode() {}
void close_2d_kit() {}
void set_kit_memory_operations(KitAllocate, KitRelease) {}
int write_palette_range(int, int, const PaletteEntry*) { return 0; }
// The entries are left unwritten, so the caller's array keeps what it held.
int read_palette_range(int, int, PaletteEntry*) { return 0; }
// The record comes back zeroed, so its pixels pointer is null until init_memory_bitmap runs; a
// failed allocation is passed on as nullptr.
Bitmap* allocate_bitmap_record() {
    void* block = heap_allocate(sizeof(Bitmap));
    if (block) std::memset(block, 0, sizeof(Bitmap));
    return static_cast<Bitmap*>(block);
}
Port* allocate_port_record() {
    void* block = heap_allocate(sizeof(Port));
    if (block) std::memset(block, 0, sizeof(Port));
    return static_cast<Port*>(block);
}
void release_bitmap_record(Bitmap* bitmap) { heap_release(bitmap); }
void release_port_record(Port* port) { heap_release(port); }
int init_memory_bitmap(Bitmap* bitmap) {
    // A negative width or height counts as 0, since converting it straight to size_t would give a
    // huge size.
    size_t size = size_t(bitmap->width > 0 ? bitmap->width : 0) * size_t(bitmap->height > 0 ? bitmap->height : 0);
    bitmap->pixels = static_cast<uint8_t*>(heap_allocate(size));
    if (bitmap->pixels) std::memset(bitmap->pixels, 0, size);
    // Rows follow each other without padding: at 320 by 200 the block is 64000 bytes and pixel (5,
    // 2) is at 2 * 320 + 5 = 645.
    bitmap->pitch = bitmap->width;
    return 0;
}
void close_bitmap(Bitmap*) {}
Port* current_port() { return current; }
void make_port_current(Port* port) { current = port; }
Bitmap* port_bitmap(const Port* port) { return port ? port->bitmap : nullptr; }
// Only makes the port current; its fields keep the values they had, all zero for a fresh record
// from allocate_port_record.
void init_port(Port* port) { current = port; }
// The port is not changed, so port_bitmap goes on returning the pointer its record already holds.
void attach_bitmap(Bitmap*) {}
void set_port_size(int, int) {}
void set_clip_rectangle(const Rect&) {}
// The same rectangle whichever port is current, even with none, and whatever set_port_size was
// given.
Rect port_rectangle() { return Rect{0, 0, 320, 200}; }
void set_port_origin(int, int) {}
void set_pen_size(int, int) {}
void set_pen_colour(int) {}
void set_background_colour(int) {}
void set_raster_operation(int) {}
void set_rectangle(Rect* rect, int x0, int y0, int x1, int y1) {
    *rect = Rect{int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)};
}
void erase_rectangle(const Rect&) {}
int fill_rectangle_with_pattern(const Rect&, int) { return 0; }
void fill_polygons(int, const PolygonRecord*, const Point*) {}
void draw_polyline(int, const Point*) {}
void fill_oval(const Rect&) {}
void copy_pixels(const Port*, Port*, const Rect&, const Rect&) {}
// The answer does not depend on the rectangle, and read_image writes nothing into a buffer sized
// by it.
long image_size(const Rect&) { return 12; }
void write_image(const Rect&, const void*) {}
void read_image(const Rect&, void*) {}
void draw_pcx_file(const char*, const Point*, const Rect*) {}
void draw_pcx_image(const uint8_t*, size_t, const Point*, const Rect*) {}
