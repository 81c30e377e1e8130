// The 2D kit's own state and the helpers its drawing files share: the screen bitmap and
// port, the current port, the memory operations, a scratch buffer, and the mapping of the
// current port onto its bitmap's pixels (clip bounds and raster operation).
#pragma once

#include "platform/check.h"
#include "platform/kit2d.h"

#include <cstddef>
#include <cstdint>

namespace machine::kit2d {

// Values of Bitmap::device and Bitmap::layout.
constexpr int16_t device_display = 1;
constexpr int16_t device_memory = 2;
constexpr int16_t layout_linear = 0;

// Error numbers of the kit's operations.
constexpr int error_unsupported_mode = 3;  // open_2d_kit: only 320 x 200, 8 bits, 1 plane
constexpr int error_bad_attributes = 4;    // init_memory_bitmap: size or depth unusable
constexpr int error_no_memory = 5;         // init_memory_bitmap: the allocation was refused
constexpr int error_refused = 6;           // init_memory_bitmap: a machine fault says so
constexpr int error_bad_range = 7;         // palette ranges outside 0..255 or reversed
constexpr int error_bad_pattern = 8;       // fill pattern outside 0..31

struct KitState {
    Bitmap screen_bitmap{};
    Port screen_port{};
    Port* current = nullptr;
    KitAllocate allocate = nullptr;  // nullptr: the run-time heap
    KitRelease release = nullptr;
    int memory_bitmap_calls = 0;  // init_memory_bitmap calls since the kit was opened
    uint8_t* scratch = nullptr;   // grows on demand, released when the kit closes
    size_t scratch_size = 0;
    KitRelease scratch_release = nullptr;
};
KitState& kit();

// Allocation through the operations the system handed the kit.
void* kit_allocate(size_t size);
void kit_release(void* block);
// A scratch area of at least size bytes, kept between calls; nullptr when refused.
uint8_t* kit_scratch(size_t size);
void release_scratch();

// The current port as its bitmap's pixels. Drawing coordinates are local; bitmap pixel
// (x - origin_x, y - origin_y) holds local point (x, y). Only bitmap pixels inside
// [x0, x1) x [y0, y1) may be drawn: the port rectangle, the clip rectangle and the bitmap.
struct Canvas {
    uint8_t* pixels;
    long pitch;
    int origin_x, origin_y;
    int x0, y0, x1, y1;
    int raster_op;
    uint8_t pen_colour, background_colour;
    // The pixels of a run of count pixels along row y from column x; the run must lie in
    // the drawable area (nothing is drawn of a run of count <= 0).
    uint8_t* span(int y, int x, int count) const {
        MODE13_CHECK(count <= 0 || (y >= y0 && y < y1 && x >= x0 && x + count <= x1),
                     "run of %d from (%d, %d) outside [%d, %d) x [%d, %d)", count, x, y, x0, x1, y0, y1);
        return pixels + long(y) * pitch + x;
    }
    // The same for a run of count pixels down column x from row y.
    uint8_t* column(int x, int y, int count) const {
        MODE13_CHECK(count <= 0 || (x >= x0 && x < x1 && y >= y0 && y + count <= y1),
                     "column run of %d from (%d, %d) outside [%d, %d) x [%d, %d)", count, x, y, x0, x1, y0, y1);
        return pixels + long(y) * pitch + x;
    }
};
// False when there is nothing to draw on (no current port, no bitmap, empty clip).
bool current_canvas(Canvas* canvas);
// The same for any port, clipped to its port rectangle only (no clip rectangle) when
// with_clip is false.
bool port_canvas(const Port* port, bool with_clip, Canvas* canvas);

// Raster operations on runs of bitmap pixels.
void apply_colour(uint8_t* pixels, int count, uint8_t colour, int op);
void apply_source(uint8_t* pixels, const uint8_t* source, int count, int op);

// Rectangle arithmetic in int, so that no 16-bit sum can wrap.
struct Box {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
Box intersect(const Box& a, const Box& b);
Box box_of(const Rect& rect);
int16_t clamp16(long value);

}  // namespace machine::kit2d
