// Scan-converted fills: a pixel belongs to a shape when its centre lies inside.
#include "canvas.h"

#include <algorithm>
#include <cmath>

#include "palettes.h"

namespace content {

void fill_rect(Image& image, int x0, int y0, int x1, int y1, uint8_t colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.width);
    y1 = std::min(y1, image.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) image.at(x, y) = colour;
}

void fill_ellipse(Image& image, double cx, double cy, double rx, double ry, uint8_t colour) {
    if (rx <= 0 || ry <= 0) return;
    int y0 = std::max(0, int(std::floor(cy - ry)));
    int y1 = std::min(image.height - 1, int(std::ceil(cy + ry)));
    for (int y = y0; y <= y1; ++y) {
        double dy = (y + 0.5 - cy) / ry;
        if (dy * dy > 1) continue;
        double half = rx * std::sqrt(1 - dy * dy);
        int x0 = std::max(0, int(std::ceil(cx - half - 0.5)));
        int x1 = std::min(image.width - 1, int(std::floor(cx + half - 0.5)));
        for (int x = x0; x <= x1; ++x) image.at(x, y) = colour;
    }
}

void fill_polygon(Image& image, const std::vector<Point>& points, uint8_t colour) {
    const size_t n = points.size();
    if (n < 3) return;
    std::vector<double> crossings;
    for (int y = 0; y < image.height; ++y) {
        double sy = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            Point a = points[i], b = points[(i + 1) % n];
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                crossings.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            int x0 = std::max(0, int(std::ceil(crossings[i] - 0.5)));
            int x1 = std::min(image.width - 1, int(std::floor(crossings[i + 1] - 0.5)));
            for (int x = x0; x <= x1; ++x) image.at(x, y) = colour;
        }
    }
}

void draw_line(Image& image, Point a, Point b, double width, uint8_t colour) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::sqrt(dx * dx + dy * dy);
    double h = width / 2;
    if (len > 0) {
        double nx = -dy / len * h, ny = dx / len * h;
        fill_polygon(image, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
                     colour);
    }
    fill_ellipse(image, a.x, a.y, h, h, colour);
    fill_ellipse(image, b.x, b.y, h, h, colour);
}

void draw_ring(Image& image, double cx, double cy, double r, double width, uint8_t colour) {
    int y0 = std::max(0, int(cy - r - width));
    int y1 = std::min(image.height - 1, int(cy + r + width));
    int x0 = std::max(0, int(cx - r - width));
    int x1 = std::min(image.width - 1, int(cx + r + width));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (std::fabs(d - r) <= width / 2) image.at(x, y) = colour;
        }
}

double dither_threshold(int x, int y) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (bayer[y & 3][x & 3] + 0.5) / 16.0;
}

uint8_t index_pixel(int first, int last, double value, int x, int y) {
    MODE13_CHECK(first >= 0 && first <= last && last <= 255, "colour indices %d to %d", first, last);
    double position = std::clamp(value, 0.0, 1.0) * (last - first);
    int base = int(position);
    if (position - base > dither_threshold(x, y) && base < last - first) ++base;
    return uint8_t(first + base);
}

uint8_t ramp_pixel(int ramp, double brightness, int x, int y) {
    // Dithered between shades, not colour indices: the kit lays its ramps out lightest first.
    return uint8_t(kit_colour(ramp, index_pixel(0, 10, brightness, x, y)));
}

}  // namespace content
