// Bitmap and port records, and memory bitmaps with pixels of their own.
#include "kit2d/kit_state.h"
#include "platform/rtl.h"
#include "settings/settings.h"

#include <cstring>

namespace {

using namespace machine::kit2d;

// Records come from the system's heap, zero-filled, so that a fresh bitmap owns no pixels.
void* allocate_record(size_t size) {
    if (machine::fault_active("offscreen-records")) return nullptr;
    void* block = heap_allocate(size);
    if (block) std::memset(block, 0, size);
    return block;
}

}  // namespace

Bitmap* allocate_bitmap_record() { return static_cast<Bitmap*>(allocate_record(sizeof(Bitmap))); }
Port* allocate_port_record() { return static_cast<Port*>(allocate_record(sizeof(Port))); }

void release_bitmap_record(Bitmap* bitmap) {
    if (!bitmap) return;
    close_bitmap(bitmap);
    heap_release(bitmap);
}

void release_port_record(Port* port) {
    if (!port) return;
    if (kit().current == port) kit().current = nullptr;
    heap_release(port);
}

int init_memory_bitmap(Bitmap* bitmap) {
    KitState& k = kit();
    int call = ++k.memory_bitmap_calls;
    if ((call == 1 && machine::fault_active("offscreen1")) || (call == 2 && machine::fault_active("offscreen2")))
        return error_refused;
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || bitmap->bits_per_pixel != 8 || bitmap->planes != 1)
        return error_bad_attributes;
    size_t size = size_t(bitmap->width) * size_t(bitmap->height);
    auto* pixels = static_cast<uint8_t*>(kit_allocate(size));
    if (!pixels) return error_no_memory;
    std::memset(pixels, 0, size);
    bitmap->device = device_memory;
    bitmap->layout = layout_linear;
    bitmap->pitch = bitmap->width;
    bitmap->pixels = pixels;
    return 0;
}

// Gives back a memory bitmap's pixels; the screen's belong to the display and stay.
void close_bitmap(Bitmap* bitmap) {
    if (!bitmap) return;
    if (bitmap->device == device_memory) kit_release(bitmap->pixels);
    bitmap->pixels = nullptr;
}
