// Filled polygons by the even-odd rule, sampled at pixel centres: a pixel is inside when
// its centre is, so each pixel is drawn at most once per polygon (invert mode relies on it).
#include "kit2d/kit_state.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace machine::kit2d;

// The caller provides crossings with room for count doubles, because each edge adds at most one
// crossing to a row.
void fill_one_polygon(const Canvas& c, const Point* points, int count, double* crossings) {
    int top = INT32_MAX, bottom = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        top = std::min(top, points[i].y - c.origin_y);
        bottom = std::max(bottom, points[i].y - c.origin_y);
    }
    // The bottom row is left out because its centre, bottom + 0.5, lies below every vertex.
    int y_first = std::max(top, c.y0), y_end = std::min(bottom, c.y1);
    for (int y = y_first; y < y_end; ++y) {
        double centre = y + 0.5;
        int found = 0;
        for (int i = 0; i < count; ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % count];
            double ay = a.y - c.origin_y, by = b.y - c.origin_y;
            // Centres fall on halves and vertices on whole pixels, so no vertex lies on a centre
            // and a closed outline gives an even number of crossings. Horizontal edges are skipped
            // here too, which keeps by - ay from being zero below.
            if ((ay <= centre) == (by <= centre)) continue;
            double ax = a.x - c.origin_x, bx = b.x - c.origin_x;
            // An edge from (0, 0) to (4, 8) meets the centre 2.5 at x = 1.25; as a left side it
            // starts the run at ceil(0.75) = 1, the first pixel whose centre (1.5) is inside.
            crossings[found++] = ax + (centre - ay) * (bx - ax) / (by - ay);
        }
        std::sort(crossings, crossings + found);
        for (int k = 0; k + 1 < found; k += 2) {
            // Pixels whose centres x + 0.5 lie in [left, right).
            double left = std::ceil(crossings[k] - 0.5), right = std::ceil(crossings[k + 1] - 0.5);
            int x0 = int(std::max<double>(left, c.x0)), x1 = int(std::min<double>(right, c.x1));
            apply_colour(c.span(y, x0, x1 - x0), x1 - x0, c.pen_colour, c.raster_op);
        }
    }
}

}  // namespace

void fill_polygons(int count, const PolygonRecord* records, const Point* points) {
    Canvas c;
    if (count <= 0 || !records || !points || !current_canvas(&c)) return;
    // Moved back into the port's local coordinates, the ones record.bounds is in.
    Box clip{c.x0 + c.origin_x, c.y0 + c.origin_y, c.x1 + c.origin_x, c.y1 + c.origin_y};
    for (int p = 0; p < count; ++p) {
        const PolygonRecord& record = records[p];
        // last_point is inclusive: points 4 to 6 make n = 3.
        int first = record.first_point, n = record.last_point - record.first_point + 1;
        if (first < 0 || n < 3) continue;
        Box bounds = box_of(record.bounds);
        // The bounds serve only to skip a polygon early; the rows filled come from the points
        // themselves.
        if (intersect(bounds, clip).empty()) continue;
        auto* crossings = reinterpret_cast<double*>(kit_scratch(size_t(n) * sizeof(double)));
        if (!crossings) return;
        fill_one_polygon(c, points + first, n, crossings);
    }
}
