// Coverage of polygons, ovals and pen sweeps computed from their geometry alone.
#include "expected_figures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Projects (x, y) onto the line through a and b and clamps the position t to 0..1, so a point past
// either end is measured to that end. Coinciding ends would divide by zero; t = 0 then gives the
// distance to a.
double distance_to_segment(const Vertex& a, const Vertex& b, double x, double y) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    double px = a.x + t * dx - x, py = a.y + t * dy - y;
    return std::sqrt(px * px + py * py);
}

// Crossings of a ray from (x, y) towards +x: odd means inside by the even-odd rule.
bool inside_even_odd(const std::vector<Vertex>& points, double x, double y) {
    bool inside = false;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vertex& a = points[i];
        const Vertex& b = points[(i + 1) % points.size()];
        // An edge counts only when exactly one of its ends lies below y, so a vertex level with
        // the ray is not counted twice where the outline passes through it. Horizontal edges are
        // skipped too, which keeps b.y - a.y below from being zero.
        if ((a.y > y) == (b.y > y)) continue;
        double crossing = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < crossing) inside = !inside;
    }
    return inside;
}

// Row intervals [from, to) of one column.
struct Rows {
    int from, to;
    bool has(int y) const { return y >= from && y < to; }
};

}  // namespace

Figure even_odd_polygon(std::vector<Vertex> points, double margin) {
    return [points = std::move(points), margin](int x, int y) {
        double cx = x + 0.5, cy = y + 0.5;
        for (size_t i = 0; i < points.size(); ++i)
            if (distance_to_segment(points[i], points[(i + 1) % points.size()], cx, cy) < margin) return Cover::unsure;
        return inside_even_odd(points, cx, cy) ? Cover::yes : Cover::no;
    };
}

Figure inscribed_oval(int x0, int y0, int x1, int y1, double margin) {
    double half_w = (x1 - x0) / 2.0, half_h = (y1 - y0) / 2.0;
    double cx = x0 + half_w, cy = y0 + half_h;
    double smaller = std::min(half_w, half_h);
    return [=](int x, int y) {
        // Needs x1 > x0 and y1 > y0, since both radii divide. For the square 110..210 by 50..150,
        // pixel (112, 100) has u = -0.95 and v = 0.01, so off is about -2.5: inside by more than a
        // margin of 1.
        double u = (x + 0.5 - cx) / half_w, v = (y + 0.5 - cy) / half_h;
        // Distance from the ellipse in its own radii, scaled to pixels by the smaller one
        // (which understates it, so that the margin errs on the unsure side).
        double off = (std::sqrt(u * u + v * v) - 1.0) * smaller;
        if (std::fabs(off) < margin) return Cover::unsure;
        return off < 0 ? Cover::yes : Cover::no;
    };
}

Figure pen_polyline(const std::vector<Vertex>& points, int pen_height) {
    struct Column {
        std::vector<Rows> sure;
        int reach_from = INT_MAX, reach_to = INT_MIN;
    };
    // Shared, so copies of the returned figure read one table that outlives this call.
    auto columns = std::make_shared<std::vector<Column>>(screen_width);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vertex a = points[i], b = points[i + 1];
        auto line_y = [&](double u) { return a.y + (u - a.x) * (b.y - a.y) / (b.x - a.x); };
        int first = std::max(0, int(a.x)), last = std::min(screen_width - 1, int(b.x));
        for (int x = first; x <= last; ++x) {
            // The half-column span is cut at the segment's ends so that the line is not extended
            // past them. From (0, 0) to (8, 4) with a pen of 10, column 4 spans y 1.75 to 2.25:
            // lowest 1, highest 3, sure rows 3 to 10, reach 1 to 12.
            double y0 = line_y(std::max(x - 0.5, a.x)), y1 = line_y(std::min(x + 0.5, b.x));
            int lowest = int(std::floor(std::min(y0, y1))), highest = int(std::ceil(std::max(y0, y1)));
            Column& column = (*columns)[size_t(x)];
            column.reach_from = std::min(column.reach_from, lowest);
            column.reach_to = std::max(column.reach_to, highest + pen_height);
            // A stamp lies somewhere in [lowest, highest]; the end points are stamps.
            column.sure.push_back(Rows{highest, lowest + pen_height});
            if (x == int(a.x)) column.sure.push_back(Rows{int(a.y), int(a.y) + pen_height});
            if (x == int(b.x)) column.sure.push_back(Rows{int(b.y), int(b.y) + pen_height});
        }
    }
    return [columns](int x, int y) {
        const Column& column = (*columns)[size_t(x)];
        // Sure rows are tried first because they lie within the reach. On a steep line highest can
        // pass lowest + pen_height, leaving an empty interval that matches no row. A column no
        // segment touched keeps its INT_MAX start, so every row there is a no.
        for (const Rows& rows : column.sure)
            if (rows.has(y)) return Cover::yes;
        if (y < column.reach_from || y >= column.reach_to) return Cover::no;
        return Cover::unsure;
    };
}

void invert_where_odd(ExpectedPicture& picture, const std::vector<Figure>& figures) {
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            int covering = 0;
            bool unsure = false;
            for (const Figure& figure : figures) {
                Cover cover = figure(x, y);
                unsure = unsure || cover == Cover::unsure;
                covering += cover == Cover::yes;
            }
            int& pixel = picture.at(x, y);
            // An unsure figure outweighs the count, as its vote could flip the parity. A pixel
            // already dont_care stays so, whatever covers it.
            if (unsure || pixel == dont_care) pixel = dont_care;
            else if (covering % 2 == 1) pixel = inverted(pixel);
        }
    }
}
