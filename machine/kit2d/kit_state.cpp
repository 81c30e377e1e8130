// The 2D kit's state, its memory, and the mapping of a port onto its bitmap.
#include "kit2d/kit_state.h"

#include "platform/rtl.h"

#include <algorithm>
#include <cstring>

namespace machine::kit2d {

// Keeps the kit's one shared state and turns ports into canvases of drawable bitmap pixels.
// Drawing code asks for a canvas, takes spans inside its bounds and hands them to apply_colour or
// apply_source with the canvas's raster operation. Scratch memory lives in the same state and
// comes from whichever allocator is installed when it has to grow.
KitState& kit() {
    static KitState state;
    return state;
}

void* kit_allocate(size_t size) {
    KitState& k = kit();
    return k.allocate ? k.allocate(size) : heap_allocate(size);
}

void kit_release(void* block) {
    // Null stops here, so an installed release operation is never called with it.
    if (!block) return;
    KitState& k = kit();
    if (k.release) k.release(block);
    else heap_release(block);
}

uint8_t* kit_scratch(size_t size) {
    KitState& k = kit();
    // A block that is large enough comes back with its old contents. Growing frees the earlier
    // block, so a pointer from a previous call must not be used after asking for more.
    if (k.scratch && k.scratch_size >= size) return k.scratch;
    release_scratch();
    // The minimum lets short rows of different lengths share one block: 100 bytes and then 320
    // allocate once.
    size_t want = std::max<size_t>(size, 4096);
    k.scratch = static_cast<uint8_t*>(kit_allocate(want));
    if (!k.scratch) return nullptr;
    k.scratch_size = want;
    // Released later with the operation that goes with the one that allocated it.
    k.scratch_release = k.release ? k.release : heap_release;
    return k.scratch;
}

void release_scratch() {
    KitState& k = kit();
    if (k.scratch) k.scratch_release(k.scratch);
    k.scratch = nullptr;
    k.scratch_size = 0;
    k.scratch_release = nullptr;
}

// Boxes that do not meet give reversed or equal edges, which Box::empty() reports.
Box intersect(const Box& a, const Box& b) {
    return Box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Box box_of(const Rect& rect) { return Box{rect.x0, rect.y0, rect.x1, rect.y1}; }

int16_t clamp16(long value) { return int16_t(std::clamp<long>(value, INT16_MIN, INT16_MAX)); }

bool port_canvas(const Port* port, bool with_clip, Canvas* canvas) {
    if (!port || !port->bitmap || !port->bitmap->pixels) return false;
    const Bitmap& bitmap = *port->bitmap;
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pitch < bitmap.width) return false;
    Box local = box_of(port->port_rect);
    if (with_clip) local = intersect(local, box_of(port->clip_rect));
    int ox = port->origin.x, oy = port->origin.y;
    // Subtracting the origin turns local into bitmap coordinates: x from 0 to 320 with origin 10
    // becomes -10 to 310, and the bitmap's edge cuts it to 0 to 310.
    Box area = intersect(Box{local.x0 - ox, local.y0 - oy, local.x1 - ox, local.y1 - oy},
                         Box{0, 0, bitmap.width, bitmap.height});
    if (area.empty()) return false;
    *canvas = Canvas{
        bitmap.pixels,    bitmap.pitch,           ox, oy, area.x0, area.y0, area.x1, area.y1, port->raster_op,
        port->pen_colour, port->background_colour};
    return true;
}

bool current_canvas(Canvas* canvas) { return port_canvas(kit().current, true, canvas); }

void apply_colour(uint8_t* pixels, int count, uint8_t colour, int op) {
    if (count <= 0) return;
    switch (op) {
        // Complement ignores what is on the bitmap and stores the opposite colour; invert ignores
        // the colour, and doing it twice restores the pixels.
        case raster_complement: std::memset(pixels, 255 - colour, size_t(count)); break;
        case raster_invert:
            for (int i = 0; i < count; ++i) pixels[i] = uint8_t(255 - pixels[i]);
            break;
        default:  // replace, and any value the show never uses
            std::memset(pixels, colour, size_t(count));
            break;
    }
}

void apply_source(uint8_t* pixels, const uint8_t* source, int count, int op) {
    if (count <= 0) return;
    switch (op) {
        case raster_complement:
            for (int i = 0; i < count; ++i) pixels[i] = uint8_t(255 - source[i]);
            break;
        case raster_invert:
            for (int i = 0; i < count; ++i) pixels[i] = uint8_t(255 - pixels[i]);
            break;
        default: std::memmove(pixels, source, size_t(count)); break;
    }
}

}  // namespace machine::kit2d
