// Filled ovals: the pixels whose centres lie inside the ellipse inscribed in the rectangle
// (x1 and y1 exclusive). Each row is one span, symmetric about the rectangle's centre, so
// an oval and its point reflection cover the same pixels and each pixel is drawn once.
#include "kit2d/kit_state.h"

#include <algorithm>
#include <cmath>

void fill_oval(const Rect& rect) {
    using namespace machine::kit2d;
    Canvas c;
    if (!current_canvas(&c)) return;
    int width = rect.x1 - rect.x0, height = rect.y1 - rect.y0;
    if (width <= 0 || height <= 0) return;
    int left = rect.x0 - c.origin_x, top = rect.y0 - c.origin_y;
    int first = std::max(top, c.y0), end = std::min(top + height, c.y1);
    for (int y = first; y < end; ++y) {
        // Centre offsets doubled, so that they are whole numbers: pixel column i has
        // 2i + 1 - width, this row 2j + 1 - height; inside when (px/width)^2 + (py/height)^2 <= 1.
        double py = 2.0 * (y - top) + 1 - height;
        double reach = width * std::sqrt(std::max(0.0, 1.0 - (py / height) * (py / height)));
        int i0 = int(std::ceil((width - 1 - reach) / 2.0));
        int i1 = width - 1 - i0;  // the mirror of i0
        int x0 = std::max(left + i0, c.x0), x1 = std::min(left + i1 + 1, c.x1);
        apply_colour(c.span(y, x0, x1 - x0), x1 - x0, c.pen_colour, c.raster_op);
    }
}
