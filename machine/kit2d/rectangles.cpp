// Rectangles: ordering their corners, erasing, and filling with the 32 fill patterns.
#include "kit2d/fill_patterns.h"
#include "kit2d/kit_state.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace machine::kit2d;

// The rectangle in bitmap pixels, clipped to what the canvas may draw.
Box clipped(const Canvas& c, const Rect& rect) {
    Box r = box_of(rect);
    return intersect(Box{r.x0 - c.origin_x, r.y0 - c.origin_y, r.x1 - c.origin_x, r.y1 - c.origin_y},
                     Box{c.x0, c.y0, c.x1, c.y1});
}

// The eight pixels of a pattern row as they repeat from bitmap column `first` on, in memory
// order, so that a row is filled eight pixels at a store.
uint64_t pattern_pixels(uint8_t bits, int first, uint8_t pen, uint8_t background) {
    uint8_t pixels[8];
    for (int i = 0; i < 8; ++i) pixels[i] = (bits & (0x80 >> ((first + i) & 7))) ? pen : background;
    uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    return word;
}

}  // namespace

void set_rectangle(Rect* rect, int x0, int y0, int x1, int y1) {
    if (!rect) return;
    *rect = Rect{clamp16(std::min(x0, x1)), clamp16(std::min(y0, y1)), clamp16(std::max(x0, x1)),
                 clamp16(std::max(y0, y1))};
}

void erase_rectangle(const Rect& rect) {
    Canvas c;
    if (!current_canvas(&c)) return;
    Box b = clipped(c, rect);
    for (int y = b.y0; y < b.y1; ++y)
        apply_colour(c.span(y, b.x0, b.x1 - b.x0), b.x1 - b.x0, c.background_colour, raster_replace);
}

// The pattern grid is anchored to the port's top-left pixel, whatever the origin.
int fill_rectangle_with_pattern(const Rect& rect, int pattern) {
    int result = 0;
    if (pattern < 0 || pattern >= 32) {
        result = error_bad_pattern;
        pattern = 1;
    }
    Canvas c;
    if (!current_canvas(&c)) return result;
    Box b = clipped(c, rect);
    if (b.empty()) return result;
    uint64_t rows[8];
    for (int y = 0; y < 8; ++y)
        rows[y] = pattern_pixels(fill_patterns[pattern][y], b.x0, c.pen_colour, c.background_colour);
    const int width = b.x1 - b.x0;
    for (int y = b.y0; y < b.y1; ++y) {
        const uint64_t pixels = rows[y & 7];
        uint8_t* row = c.span(y, b.x0, width);
        int x = 0;
        for (; x + 8 <= width; x += 8) std::memcpy(row + x, &pixels, 8);
        std::memcpy(row + x, &pixels, size_t(width - x));
    }
    return result;
}
