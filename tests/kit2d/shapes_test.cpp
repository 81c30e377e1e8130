// Polygons (even-odd, once per pixel), polylines swept with the pen, and ovals, each against a
// per-pixel reference.
#include "kit_fixture.h"

#include <cstdint>

namespace {

// Reference even-odd test at the pixel's centre: count edge crossings of a ray to the right.
bool inside_polygon(const std::vector<Point>& p, int x, int y) {
    double cx = x + 0.5, cy = y + 0.5;
    bool inside = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // Vertices are whole numbers and cy ends in .5, so no vertex lies on the ray. Horizontal
        // edges fail this test, which keeps the division below from a zero.
        if ((p[i].y > cy) != (p[j].y > cy)) {
            double at = p[j].x + (cy - p[j].y) * (p[i].x - p[j].x) / double(p[i].y - p[j].y);
            // In the triangle below, row 20 has crossings at about 12.9 and at 76.5, so columns 13
            // to 75 are inside. Column 76 has its centre exactly on the second crossing and is
            // out, as the comparison is strict.
            if (cx < at) inside = !inside;
        }
    }
    return inside;
}

struct PolygonCase {
    const char* name;
    std::vector<Point> points;
};
void PrintTo(const PolygonCase& c, std::ostream* out) { *out << c.name; }

class PolygonTest : public KitTest, public ::testing::WithParamInterface<PolygonCase> {};

TEST_P(PolygonTest, InvertsEachPixelInsideByEvenOddOnce) {
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    const std::vector<Point>& points = GetParam().points;
    // The record names the first and last point, both inclusive. Bounds as large as the screen
    // leave it to the filling itself to cope with points outside the port.
    PolygonRecord record{0, int16_t(points.size() - 1), Rect{0, 0, 320, 200}};
    set_raster_operation(raster_invert);
    fill_polygons(1, &record, points.data());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int old = before[y * 320 + x];
            // 255 - old never equals old, and inverting twice restores it, so a pixel that is
            // missed or filled an even number of times shows up here.
            ASSERT_EQ(screen_pixel(x, y), inside_polygon(points, x, y) ? 255 - old : old) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PolygonTest,
    ::testing::Values(PolygonCase{"triangle", {{10, 10}, {200, 40}, {60, 190}}},
                      // A five-pointed star drawn in one stroke: its middle is crossed twice, so it stays out.
                      PolygonCase{"pentagram", {{160, 10}, {213, 172}, {75, 72}, {245, 72}, {107, 172}}},
                      PolygonCase{"concave", {{20, 20}, {300, 20}, {300, 180}, {160, 60}, {20, 180}}},
                      // Points far outside the port, as the stars reach when their radius is large.
                      PolygonCase{"reaching out", {{-400, 100}, {160, -300}, {700, 100}, {160, 500}}},
                      PolygonCase{"self-crossing bow", {{30, 30}, {290, 170}, {290, 30}, {30, 170}}}),
    [](const auto& info) {
        // googletest takes only letters, digits and underscores in a test name, so "self-crossing
        // bow" becomes self_crossing_bow.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ' || c == '-') c = '_';
        return name;
    });

TEST_F(KitTest, PolygonsOfFewerThanThreePointsOrMissingTheClipDrawNothing) {
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    Point points[] = {{10, 10}, {100, 10}, {100, 100}, {10, 100}};
    // All four points lie on the screen, so it is the records that must stop the drawing: too few
    // points, bounds starting at column 400, and a last index below the first.
    PolygonRecord records[] = {
        {0, 1, Rect{0, 0, 320, 200}},    // two points
        {0, 3, Rect{400, 0, 500, 100}},  // bounds beside the port
        {2, 1, Rect{0, 0, 320, 200}},    // last before first
    };
    set_pen_colour(3);
    fill_polygons(3, records, points);
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(KitTest, OnePolygonTwiceInInvertModeCancels) {
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    Point points[] = {{10, 10}, {300, 50}, {150, 190}, {160, 100}};
    PolygonRecord records[] = {{0, 3, Rect{0, 0, 320, 200}}, {0, 3, Rect{0, 0, 320, 200}}};
    set_raster_operation(raster_invert);
    fill_polygons(2, records, points);
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(KitTest, PolylineIsSweptWithThePenAndInvertsEachPixelOnce) {
    set_pen_size(1, 10);
    set_raster_operation(raster_invert);
    // Out along a row, back over it, then down a column: many pen positions cover the same pixels.
    Point points[] = {{20, 50}, {120, 50}, {40, 50}, {40, 120}};
    // The pen hangs down from the path, one column by ten rows, so the line along row 50 covers
    // rows 50 to 59 and the column ending at 120 reaches row 129. Inverting segment by segment
    // would turn columns 41 to 120 back to 0, since two segments cover them.
    draw_polyline(4, points);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            bool row_band = y >= 50 && y < 60 && x >= 20 && x <= 120;
            bool column = x == 40 && y >= 50 && y < 130;
            ASSERT_EQ(screen_pixel(x, y), row_band || column ? 255 : 0) << x << "," << y;
        }
}

TEST_F(KitTest, SlopedPolylineInvertedTwiceLeavesTheScreen) {
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    set_pen_size(1, 10);
    set_raster_operation(raster_invert);
    Point wave[] = {{0, 25}, {8, 40}, {16, 20}, {24, 45}, {32, 10}, {319, 30}};
    draw_polyline(6, wave);
    std::vector<uint8_t> once = screen_copy();
    int changed = 0;
    for (size_t i = 0; i < once.size(); ++i) {
        ASSERT_TRUE(once[i] == before[i] || once[i] == 255 - before[i]) << i;
        changed += once[i] != before[i];
    }
    // The wave spans columns 0 to 319 and each gets at least the pen's ten rows; steep stretches
    // cover more, so the count must exceed 3200.
    EXPECT_GT(changed, 320 * 10);
    draw_polyline(6, wave);
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(KitTest, PolylineOfOnePointDrawsNothing) {
    Point point{10, 10};
    draw_polyline(1, &point);
    EXPECT_EQ(screen_pixel(10, 10), 0);
}

// Reference oval: pixel centre inside the ellipse inscribed in the rectangle, exactly.
bool inside_oval(const Rect& r, int x, int y) {
    // Doubled coordinates keep pixel centres whole: px and py are twice the distance from the
    // oval's centre. The test (px/w)^2 + (py/h)^2 <= 1 is multiplied through by (w * h)^2 to avoid
    // rounding. It needs 64 bits, as a 320 x 200 oval already gives 4,096,000,000.
    int64_t w = r.x1 - r.x0, h = r.y1 - r.y0;
    int64_t px = 2 * (x - r.x0) + 1 - w, py = 2 * (y - r.y0) + 1 - h;
    return px * px * h * h + py * py * w * w <= w * w * h * h;
}

class OvalTest : public KitTest, public ::testing::WithParamInterface<Rect> {};

TEST_P(OvalTest, FillsTheInscribedOvalTouchingEachSide) {
    Rect r = GetParam();
    set_raster_operation(raster_invert);
    fill_oval(r);
    bool touches[4] = {false, false, false, false};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            bool in = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1 && inside_oval(r, x, y);
            ASSERT_EQ(screen_pixel(x, y), in ? 255 : 0) << x << "," << y;
            if (in) {
                touches[0] |= x == r.x0;
                touches[1] |= x == r.x1 - 1;
                touches[2] |= y == r.y0;
                touches[3] |= y == r.y1 - 1;
            }
        }
    // The flags come from the reference, and the screen has been matched to it, so together they
    // show the drawn oval reaching all four sides.
    for (bool side : touches) EXPECT_TRUE(side);
}

INSTANTIATE_TEST_SUITE_P(Rects, OvalTest,
                         ::testing::Values(Rect{110, 50, 210, 150}, Rect{3, 7, 20, 12}, Rect{50, 20, 51, 90},
                                           Rect{200, 150, 299, 151}, Rect{10, 10, 17, 18}));

TEST_F(KitTest, OvalsOfEverySmallSizeMatchTheReference) {
    set_raster_operation(raster_invert);
    for (int w = 1; w <= 40; ++w)
        for (int h = 1; h <= 40; ++h) {
            // The largest oval ends before column 47 and row 43, so the 50 x 50 window also shows
            // pixels filled beyond its edge.
            Rect r{7, 3, int16_t(7 + w), int16_t(3 + h)};
            fill_oval(r);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 50; ++x) {
                    bool in = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1 && inside_oval(r, x, y);
                    ASSERT_EQ(screen_pixel(x, y), in ? 255 : 0) << w << " x " << h << " at " << x << "," << y;
                }
            fill_oval(r);  // back to black
        }
}

TEST_F(KitTest, OvalClippedAtThePortAndCancelledByItsTwin) {
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    set_raster_operation(raster_invert);
    Rect beyond{-40, 150, 60, 250};
    fill_oval(beyond);
    // The oval's centre is at (10, 200), so this pixel on the last screen row is well inside it.
    EXPECT_EQ(screen_pixel(10, 199), 255 - before[199 * 320 + 10]);
    fill_oval(beyond);
    EXPECT_EQ(screen_copy(), before);
}

}  // namespace
