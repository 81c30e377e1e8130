// Polylines against a plain reference: every pen position of every segment marked in a mask
// of the bitmap, then each marked pixel drawn once. Random polylines, pens, origins, clip
// rectangles and raster operations, on the screen and on small memory ports, must come out
// pixel for pixel the same.
#include "kit_fixture.h"
#include "kit2d/kit_state.h"

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using machine::kit2d::Canvas;

// The reference sweep, on a copy of the current port's bitmap pixels.
void reference_polyline(const std::vector<Point>& points, int pen_width, int pen_height, std::vector<uint8_t>& pixels) {
    Canvas c;
    if (points.size() < 2 || !machine::kit2d::current_canvas(&c) || pen_width <= 0 || pen_height <= 0) return;
    std::vector<uint8_t> mask(pixels.size(), 0);
    auto stamp = [&](int x, int y) {
        for (int row = std::max(y, c.y0); row < std::min(y + pen_height, c.y1); ++row)
            for (int column = std::max(x, c.x0); column < std::min(x + pen_width, c.x1); ++column)
                mask[size_t(row) * size_t(c.pitch) + size_t(column)] = 1;
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        int x0 = points[i].x - c.origin_x, y0 = points[i].y - c.origin_y;
        int x1 = points[i + 1].x - c.origin_x, y1 = points[i + 1].y - c.origin_y;
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            stamp(x0, y0);
            if (x0 == x1 && y0 == y1) break;
            int twice = 2 * error;
            if (twice >= dy) error += dy, x0 += sx;
            if (twice <= dx) error += dx, y0 += sy;
        }
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (!mask[i]) continue;
        switch (c.raster_op) {
            case raster_complement: pixels[i] = uint8_t(255 - c.pen_colour); break;
            case raster_invert: pixels[i] = uint8_t(255 - pixels[i]); break;
            default: pixels[i] = c.pen_colour; break;
        }
    }
}

struct Drawing {
    std::vector<Point> points;
    int pen_width, pen_height, origin_x, origin_y;
    Rect clip;
    int raster_op;
    uint8_t colour;
};

std::string describe(const Drawing& d) {
    std::ostringstream text;
    text << "pen " << d.pen_width << "x" << d.pen_height << " origin " << d.origin_x << "," << d.origin_y << " clip "
         << d.clip.x0 << "," << d.clip.y0 << "," << d.clip.x1 << "," << d.clip.y1 << " op " << d.raster_op << " points";
    for (const Point& p : d.points) text << " " << p.x << "," << p.y;
    return text.str();
}

// Kinds of polyline: waves across the port as the show draws them, points anywhere near or
// far, and dense scribbles over a small area, where many segments cover each column (the
// densest of them so many that they are drawn through a mask).
Drawing random_drawing(std::mt19937& random, int width, int height) {
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    Drawing d;
    int kind = between(0, 2);
    int count = kind == 2 ? between(2, between(0, 3) == 0 ? 8000 : 600) : between(2, 45);
    int span = kind == 1 && between(0, 3) == 0 ? 3000 : std::max(width, height) + 40;
    int scribble_x = between(-20, width), scribble_y = between(-20, height), scribble = between(1, 40);
    for (int i = 0; i < count; ++i) {
        Point p;
        if (kind == 0) {
            p = Point{int16_t(i * (width + 8) / 40), int16_t(between(-30, 30) + between(0, height))};
        } else if (kind == 1) {
            p = Point{int16_t(between(-span / 2, span)), int16_t(between(-span / 2, span))};
        } else {
            p = Point{int16_t(scribble_x + between(0, scribble)), int16_t(scribble_y + between(0, scribble))};
        }
        d.points.push_back(p);
    }
    bool wide = between(0, 9) == 0;
    d.pen_width = wide ? between(1, 400) : between(1, 4);
    d.pen_height = wide ? between(1, 300) : between(1, 14);
    d.origin_x = between(0, 2) == 0 ? 0 : between(-300, 300);
    d.origin_y = between(0, 2) == 0 ? 0 : between(-300, 300);
    if (between(0, 1) == 0) {
        d.clip = Rect{-32768, -32768, 32767, 32767};
    } else {
        int x0 = between(-50, width), y0 = between(-50, height);
        d.clip = Rect{int16_t(x0), int16_t(y0), int16_t(x0 + between(0, width)), int16_t(y0 + between(0, height))};
    }
    const int ops[] = {raster_invert, raster_invert, raster_replace, raster_complement};
    d.raster_op = ops[between(0, 3)];
    d.colour = uint8_t(between(0, 255));
    return d;
}

// Draws on the current port with the kit and with the reference, and compares the bitmaps.
void check_drawing(const Drawing& d, uint8_t* pixels, size_t size) {
    set_pen_size(d.pen_width, d.pen_height);
    set_port_origin(d.origin_x, d.origin_y);
    set_clip_rectangle(d.clip);
    set_raster_operation(d.raster_op);
    set_pen_colour(d.colour);
    std::vector<uint8_t> expected(pixels, pixels + size);
    reference_polyline(d.points, d.pen_width, d.pen_height, expected);
    draw_polyline(int(d.points.size()), d.points.data());
    for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(int(pixels[i]), int(expected[i])) << "pixel " << i << " of " << describe(d);
}

TEST_F(KitTest, RandomPolylinesMatchTheMaskReferenceOnTheScreen) {
    std::mt19937 random(20261218);
    fill_screen_with_pattern();
    for (int round = 0; round < 3000; ++round) {
        check_drawing(random_drawing(random, 320, 200), machine::display::memory(), 320 * 200);
        if (HasFatalFailure()) return;
    }
}

TEST_F(KitTest, RandomPolylinesMatchTheMaskReferenceOnSmallMemoryPorts) {
    std::mt19937 random(1218);
    const int sizes[][2] = {{1, 1}, {7, 3}, {37, 23}, {64, 200}, {520, 400}};
    for (const auto& size : sizes) {
        MemoryPort memory = make_memory_port(size[0], size[1]);
        ASSERT_NE(memory.bitmap->pixels, nullptr);
        size_t bytes = size_t(memory.bitmap->pitch) * size_t(size[1]);
        for (size_t i = 0; i < bytes; ++i) memory.bitmap->pixels[i] = uint8_t(i * 31 + 7);
        for (int round = 0; round < 600; ++round) {
            check_drawing(random_drawing(random, size[0], size[1]), memory.bitmap->pixels, bytes);
            if (HasFatalFailure()) break;
        }
        make_port_current(screen);
        release_memory_port(memory);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
