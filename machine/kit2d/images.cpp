// Pictures held in memory: their size, writing one into a rectangle of the current port and
// reading a rectangle of the port into one. Row data starts with `parity` pad bytes (the
// first column's parity), so that row_bytes = width + parity rounded up to even.
#include "kit2d/kit_state.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace machine::kit2d;

struct Shape {
    int width, height, parity, row_bytes;
};

Shape shape_of(const Rect& rect) {
    Shape s;
    s.width = std::max(0, rect.x1 - rect.x0);
    s.height = std::max(0, rect.y1 - rect.y0);
    s.parity = rect.x0 & 1;
    s.row_bytes = (s.width + s.parity + 1) & ~1;
    return s;
}

}  // namespace

long image_size(const Rect& rect) {
    Shape s = shape_of(rect);
    return long(sizeof(PictureImageHeader)) + long(s.height) * (s.row_bytes + 2);
}

void write_image(const Rect& rect, const void* image) {
    Canvas c;
    if (!image || !current_canvas(&c)) return;
    PictureImageHeader header;
    std::memcpy(&header, image, sizeof header);
    // A header whose rows cannot hold its pixels is refused rather than read past.
    if (header.bits_per_pixel != 8 || header.planes != 1 || header.parity > 1 ||
        header.row_bytes < header.width + header.parity)
        return;
    const uint8_t* rows = static_cast<const uint8_t*>(image) + sizeof header + header.parity;
    int width = std::min<int>(header.width, rect.x1 - rect.x0);
    int height = std::min<int>(header.height, rect.y1 - rect.y0);
    int left = rect.x0 - c.origin_x, top = rect.y0 - c.origin_y;
    Box b = intersect(Box{left, top, left + width, top + height}, Box{c.x0, c.y0, c.x1, c.y1});
    for (int y = b.y0; y < b.y1; ++y)
        apply_source(c.span(y, b.x0, b.x1 - b.x0), rows + long(y - top) * header.row_bytes + (b.x0 - left), b.x1 - b.x0,
                     c.raster_op);
}

// Pixels outside the port rectangle (or its bitmap) read as 0.
void read_image(const Rect& rect, void* image) {
    if (!image) return;
    Shape s = shape_of(rect);
    PictureImageHeader header{uint16_t(s.width), uint16_t(s.height), uint8_t(s.parity), 0, uint16_t(s.row_bytes), 8, 1};
    std::memcpy(image, &header, sizeof header);
    uint8_t* rows = static_cast<uint8_t*>(image) + sizeof header;
    std::memset(rows, 0, size_t(s.height) * size_t(s.row_bytes));
    Canvas c;
    if (!port_canvas(kit().current, false, &c)) return;
    int left = rect.x0 - c.origin_x, top = rect.y0 - c.origin_y;
    Box b = intersect(Box{left, top, left + s.width, top + s.height}, Box{c.x0, c.y0, c.x1, c.y1});
    for (int y = b.y0; y < b.y1; ++y)
        std::memcpy(rows + long(y - top) * s.row_bytes + s.parity + (b.x0 - left), c.span(y, b.x0, b.x1 - b.x0),
                    size_t(b.x1 - b.x0));
}
