// Drawing on an Image: filled shapes, thick lines and ordered dithering between the shades of
// a colour ramp. All coordinates are clipped to the picture.
#pragma once

#include <vector>

#include "image.h"

namespace content {

struct Point {
    double x, y;
};

void fill_rect(Image& image, int x0, int y0, int x1, int y1, uint8_t colour);  // x1, y1 exclusive
void fill_ellipse(Image& image, double cx, double cy, double rx, double ry, uint8_t colour);
void fill_polygon(Image& image, const std::vector<Point>& points, uint8_t colour);  // even-odd
void draw_line(Image& image, Point a, Point b, double width, uint8_t colour);
void draw_ring(Image& image, double cx, double cy, double r, double width, uint8_t colour);

// A 4 x 4 ordered-dither threshold in [0, 1) for a pixel.
double dither_threshold(int x, int y);
// Shade 0..10 of a kit ramp for a brightness in [0, 1], dithered between neighbouring shades.
uint8_t ramp_pixel(int ramp, double brightness, int x, int y);
// An index first..last for a value in [0, 1], dithered between neighbouring indices.
uint8_t index_pixel(int first, int last, double value, int x, int y);

}  // namespace content
