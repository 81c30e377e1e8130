// Polylines swept with the port's rectangular pen: at every point of each segment (stepped
// pixel by pixel) the pen's top-left corner sits on the point. The covered pixels are
// gathered in a mask first, so that each is drawn once per polyline: in invert mode a pixel
// under many pen positions is inverted once.
#include "kit2d/kit_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using namespace machine::kit2d;

struct Mask {
    uint8_t* cells;
    Box box;  // in bitmap pixels
    int width() const { return box.x1 - box.x0; }
};

void stamp(Mask& mask, int x, int y, int pen_width, int pen_height) {
    Box pen = intersect(Box{x, y, x + pen_width, y + pen_height}, mask.box);
    if (pen.empty()) return;
    for (int row = pen.y0; row < pen.y1; ++row)
        std::memset(mask.cells + long(row - mask.box.y0) * mask.width() + (pen.x0 - mask.box.x0), 1,
                    size_t(pen.x1 - pen.x0));
}

void sweep_segment(Mask& mask, int x0, int y0, int x1, int y1, int pen_width, int pen_height) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        stamp(mask, x0, y0, pen_width, pen_height);
        if (x0 == x1 && y0 == y1) return;
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

}  // namespace

void draw_polyline(int count, const Point* points) {
    Canvas c;
    if (count < 2 || !points || !current_canvas(&c)) return;
    const Port& port = *kit().current;
    int pen_width = port.pen_width, pen_height = port.pen_height;
    if (pen_width <= 0 || pen_height <= 0) return;

    Box reach{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < count; ++i) {
        int x = points[i].x - c.origin_x, y = points[i].y - c.origin_y;
        reach = Box{std::min(reach.x0, x), std::min(reach.y0, y), std::max(reach.x1, x + pen_width),
                    std::max(reach.y1, y + pen_height)};
    }
    Mask mask{nullptr, intersect(reach, Box{c.x0, c.y0, c.x1, c.y1})};
    if (mask.box.empty()) return;
    size_t cells = size_t(mask.width()) * size_t(mask.box.y1 - mask.box.y0);
    mask.cells = kit_scratch(cells);
    if (!mask.cells) return;
    std::memset(mask.cells, 0, cells);

    for (int i = 0; i + 1 < count; ++i)
        sweep_segment(mask, points[i].x - c.origin_x, points[i].y - c.origin_y, points[i + 1].x - c.origin_x,
                      points[i + 1].y - c.origin_y, pen_width, pen_height);

    for (int y = mask.box.y0; y < mask.box.y1; ++y) {
        const uint8_t* marks = mask.cells + long(y - mask.box.y0) * mask.width();
        uint8_t* row = c.row(y) + mask.box.x0;
        for (int x = 0; x < mask.width();) {
            if (!marks[x]) {
                ++x;
                continue;
            }
            int run = x;
            while (run < mask.width() && marks[run]) ++run;
            apply_colour(row + x, run - x, c.pen_colour, c.raster_op);
            x = run;
        }
    }
}
