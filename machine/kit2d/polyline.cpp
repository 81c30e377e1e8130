// Polylines swept with the port's rectangular pen: at every point of each segment (stepped
// pixel by pixel) the pen's top-left corner sits on the point. Each covered pixel is drawn
// once per polyline, however many pen positions cover it: in invert mode a pixel under many
// pen positions is inverted once.
//
// Along one segment the points move steadily in x and in y, so the pen positions that cover
// a column are consecutive and cover one run of it, from the first such position's y to the
// last one's plus the pen height. The segments' runs are gathered by column; each column's
// runs are sorted, the overlapping ones merged, and every merged run drawn once. A polyline
// so dense that its runs would take more room than a mask of its area (and more than a
// small fixed allowance) is drawn through a mask of covered pixels instead.
//
// Sections: through a mask of covered pixels; through runs gathered by column.
#include "kit2d/kit_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using namespace machine::kit2d;

struct Segment {
    int x0, y0, x1, y1;
};

// The polyline's segments in bitmap pixels.
struct Segments {
    const Point* points;
    int count;  // one less than the points
    int origin_x, origin_y;
    Segment at(int i) const {
        return Segment{points[i].x - origin_x, points[i].y - origin_y, points[i + 1].x - origin_x,
                       points[i + 1].y - origin_y};
    }
};

// The points of a segment in the order they are stepped, each handed to visit(x, y).
template <class Visit>
void step_segment(const Segment& s, Visit visit) {
    int x = s.x0, y = s.y0;
    int dx = std::abs(s.x1 - x), dy = -std::abs(s.y1 - y);
    int sx = x < s.x1 ? 1 : -1, sy = y < s.y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        visit(x, y);
        if (x == s.x1 && y == s.y1) return;
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// ---- through a mask of covered pixels ------------------------------------------------

void draw_through_mask(const Canvas& c, const Box& box, const Segments& segments, int pen_width, int pen_height) {
    const int width = box.x1 - box.x0;
    size_t cells = size_t(width) * size_t(box.y1 - box.y0);
    uint8_t* mask = kit_scratch(cells);
    if (!mask) return;
    std::memset(mask, 0, cells);
    for (int i = 0; i < segments.count; ++i)
        step_segment(segments.at(i), [&](int x, int y) {
            Box pen = intersect(Box{x, y, x + pen_width, y + pen_height}, box);
            if (pen.empty()) return;
            for (int row = pen.y0; row < pen.y1; ++row)
                std::memset(mask + long(row - box.y0) * width + (pen.x0 - box.x0), 1, size_t(pen.x1 - pen.x0));
        });
    for (int y = box.y0; y < box.y1; ++y) {
        const uint8_t* marks = mask + long(y - box.y0) * width;
        for (int x = 0; x < width;) {
            if (!marks[x]) {
                ++x;
                continue;
            }
            int run = x;
            while (run < width && marks[run]) ++run;
            apply_colour(c.span(y, box.x0 + x, run - x), run - x, c.pen_colour, c.raster_op);
            x = run;
        }
    }
}

// ---- through runs gathered by column -------------------------------------------------

// The columns of the box that a segment's pen positions cover.
void covered_columns(const Segment& s, const Box& box, int pen_width, int* first, int* end) {
    *first = std::max(std::min(s.x0, s.x1), box.x0);
    *end = std::min(std::max(s.x0, s.x1) + pen_width, box.x1);
}

struct Run {
    int y0, y1;
};

// Where the runs of each column go: column k (from the box's left) holds runs from
// start[k] to start[k + 1], filled up to next[k].
struct ColumnRuns {
    const Box& box;
    int pen_width, pen_height;
    int* start;
    int* next;
    int* first_y;  // of the first pen position covering each column that the pen is over
    Run* runs;

    void open(int column, int y) {
        if (column >= box.x0 && column < box.x1) first_y[column - box.x0] = y;
    }
    void close(int column, int y) {
        if (column < box.x0 || column >= box.x1) return;
        int k = column - box.x0, first = first_y[k];
        int y0 = std::max(std::min(first, y), box.y0), y1 = std::min(std::max(first, y) + pen_height, box.y1);
        if (y0 < y1) runs[next[k]++] = Run{y0, y1};
    }
    // The columns from x to x + pen width, as far as they lie in the box.
    template <class Each>
    void each_pen_column(int x, Each each) {
        for (int column = std::max(x, box.x0), end = std::min(x + pen_width, box.x1); column < end; ++column)
            each(column);
    }

    // The pen covers columns x .. x + pen width - 1 at each point: a column opens when the
    // first point covers it and closes after the last one.
    void gather(const Segment& s) {
        bool started = false;
        int last_x = 0, last_y = 0;
        step_segment(s, [&](int x, int y) {
            if (!started) {
                each_pen_column(x, [&](int column) { open(column, y); });
                started = true;
            } else if (x > last_x) {
                close(last_x, last_y);
                open(x + pen_width - 1, y);
            } else if (x < last_x) {
                close(last_x + pen_width - 1, last_y);
                open(x, y);
            }
            last_x = x;
            last_y = y;
        });
        each_pen_column(last_x, [&](int column) { close(column, last_y); });
    }
};

void apply_colour_down(uint8_t* pixel, long pitch, int count, uint8_t colour, int op) {
    switch (op) {
        case raster_complement:
            for (int i = 0; i < count; ++i, pixel += pitch) *pixel = uint8_t(255 - colour);
            break;
        case raster_invert:
            for (int i = 0; i < count; ++i, pixel += pitch) *pixel = uint8_t(255 - *pixel);
            break;
        default:  // replace, and any value the show never uses
            for (int i = 0; i < count; ++i, pixel += pitch) *pixel = colour;
            break;
    }
}

// Sorted by start (a column mostly holds one or two, sorted in place; a dense polyline's
// many are left to the library), then each stretch of overlapping or touching runs drawn
// as one.
void draw_column(const Canvas& c, int column, Run* runs, int count) {
    if (count > 8) {
        std::sort(runs, runs + count, [](const Run& a, const Run& b) { return a.y0 < b.y0; });
    } else {
        for (int i = 1; i < count; ++i) {
            Run run = runs[i];
            int j = i;
            for (; j > 0 && runs[j - 1].y0 > run.y0; --j) runs[j] = runs[j - 1];
            runs[j] = run;
        }
    }
    for (int i = 0; i < count;) {
        int y0 = runs[i].y0, y1 = runs[i].y1;
        for (++i; i < count && runs[i].y0 <= y1; ++i) y1 = std::max(y1, runs[i].y1);
        apply_colour_down(c.column(column, y0, y1 - y0), c.pitch, y1 - y0, c.pen_colour, c.raster_op);
    }
}

// Room the runs may always take, whatever the mask would need: a polyline over a short box
// (a flat wave) is still drawn by runs.
constexpr size_t runs_allowance = 64 * 1024;

// False when the runs would need more room than a mask of the box and the allowance (or get
// none).
bool draw_through_runs(const Canvas& c, const Box& box, const Segments& segments, int pen_width, int pen_height) {
    const int width = box.x1 - box.x0;
    // Each segment gives each column it covers at most one run.
    long total = 0;
    for (int i = 0; i < segments.count; ++i) {
        int first, end;
        covered_columns(segments.at(i), box, pen_width, &first, &end);
        total += std::max(0, end - first);
    }
    size_t header = sizeof(int) * (3 * size_t(width) + 1);
    size_t bytes = header + sizeof(Run) * size_t(total);
    if (bytes > std::max(runs_allowance, size_t(width) * size_t(box.y1 - box.y0))) return false;
    uint8_t* scratch = kit_scratch(bytes);
    if (!scratch) return false;
    ColumnRuns columns{box,
                       pen_width,
                       pen_height,
                       reinterpret_cast<int*>(scratch),
                       reinterpret_cast<int*>(scratch) + width + 1,
                       reinterpret_cast<int*>(scratch) + 2 * width + 1,
                       reinterpret_cast<Run*>(scratch + header)};

    // Room for each column: one run from each segment that covers it, counted through the
    // differences at the ends of the segments' columns, then summed into where each starts.
    std::memset(columns.start, 0, sizeof(int) * (size_t(width) + 1));
    for (int i = 0; i < segments.count; ++i) {
        int first, end;
        covered_columns(segments.at(i), box, pen_width, &first, &end);
        if (first >= end) continue;
        ++columns.start[first - box.x0];
        --columns.start[end - box.x0];
    }
    for (int k = 0, covering = 0, offset = 0; k <= width; ++k) {
        covering += columns.start[k];
        columns.start[k] = offset;
        offset += covering;
    }
    std::memcpy(columns.next, columns.start, sizeof(int) * size_t(width));

    for (int i = 0; i < segments.count; ++i) {
        int first, end;
        covered_columns(segments.at(i), box, pen_width, &first, &end);
        if (first < end) columns.gather(segments.at(i));
    }
    for (int k = 0; k < width; ++k)
        draw_column(c, box.x0 + k, columns.runs + columns.start[k], columns.next[k] - columns.start[k]);
    return true;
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
    Box box = intersect(reach, Box{c.x0, c.y0, c.x1, c.y1});
    if (box.empty()) return;

    Segments segments{points, count - 1, c.origin_x, c.origin_y};
    if (!draw_through_runs(c, box, segments, pen_width, pen_height))
        draw_through_mask(c, box, segments, pen_width, pen_height);
}
