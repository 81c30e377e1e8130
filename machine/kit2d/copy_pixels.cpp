// Copies between ports. The copied size is the smaller of the two rectangles; the source is
// clipped to its port rectangle, the destination to its port and clip rectangles, and the
// destination's raster operation applies. A copy that covers the whole screen port
// completes a frame of the display.
#include "devices/display.h"
#include "kit2d/kit_state.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace machine::kit2d;

void copy_area(const Canvas& s, const Canvas& d, const Rect& source_rect, const Rect& destination_rect) {
    int width = std::min(source_rect.x1 - source_rect.x0, destination_rect.x1 - destination_rect.x0);
    int height = std::min(source_rect.y1 - source_rect.y0, destination_rect.y1 - destination_rect.y0);
    int sx = source_rect.x0 - s.origin_x, sy = source_rect.y0 - s.origin_y;
    int dx = destination_rect.x0 - d.origin_x, dy = destination_rect.y0 - d.origin_y;
    // Offsets (i, j) from the two corners that both sides allow.
    int i0 = std::max({0, s.x0 - sx, d.x0 - dx}), i1 = std::min({width, s.x1 - sx, d.x1 - dx});
    int j0 = std::max({0, s.y0 - sy, d.y0 - dy}), j1 = std::min({height, s.y1 - sy, d.y1 - dy});
    if (i1 <= i0 || j1 <= j0) return;
    int count = i1 - i0;
    if (s.pixels != d.pixels) {
        for (int j = j0; j < j1; ++j)
            apply_source(d.span(dy + j, dx + i0, count), s.span(sy + j, sx + i0, count), count, d.raster_op);
        return;
    }
    // Within one bitmap, walk the rows so that no source row is overwritten before it is read;
    // each row goes through a line buffer, so overlap along a row is safe too.
    uint8_t* line = kit_scratch(size_t(count));
    if (!line) return;
    bool upwards = dy > sy;
    for (int step = 0; step < j1 - j0; ++step) {
        int j = upwards ? j1 - 1 - step : j0 + step;
        std::memcpy(line, s.span(sy + j, sx + i0, count), size_t(count));
        apply_source(d.span(dy + j, dx + i0, count), line, count, d.raster_op);
    }
}

bool covers(const Rect& outer, const Rect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

}  // namespace

void copy_pixels(const Port* source, Port* destination, const Rect& source_rect, const Rect& destination_rect) {
    Canvas s, d;
    if (!port_canvas(destination, true, &d)) return;
    if (port_canvas(source, false, &s)) copy_area(s, d, source_rect, destination_rect);
    if (d.pixels == machine::display::memory() && covers(destination_rect, destination->port_rect))
        machine::display::complete_frame();
}
