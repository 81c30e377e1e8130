// Raster operations, clipping, the port origin, rectangles and the fill patterns.
#include "kit_fixture.h"

#include <random>

namespace {

// A filled rectangle as a polygon, so that the pen colour goes through the raster operation.
void fill_box(int x0, int y0, int x1, int y1) {
    Point corners[] = {
        {int16_t(x0), int16_t(y0)}, {int16_t(x1), int16_t(y0)}, {int16_t(x1), int16_t(y1)}, {int16_t(x0), int16_t(y1)}};
    // The record covers points 0 to 3 inclusive. The corner at (x1, y1) only bounds the box, so
    // pixels run to x1 - 1 and y1 - 1.
    PolygonRecord record{0, 3, Rect{int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)}};
    fill_polygons(1, &record, corners);
}

struct OpCase {
    int op;
    int (*expected)(int pen, int present);
};
void PrintTo(const OpCase& c, std::ostream* out) { *out << "raster operation " << c.op; }
class RasterOpTest : public KitTest, public ::testing::WithParamInterface<OpCase> {};

TEST_P(RasterOpTest, PenAndPictureGoThroughTheOperation) {
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    set_raster_operation(GetParam().op);
    set_pen_colour(100);
    fill_box(10, 10, 30, 20);
    // A picture whose pixels differ from the pen, written beside the box.
    std::vector<uint8_t> image(image_size(Rect{40, 10, 50, 20}));
    // The picture is read under replace from an area neither drawing touches, so the earlier copy
    // still describes its pixels. The operation has to be put back before the write, or the
    // picture would simply be copied.
    set_raster_operation(raster_replace);
    read_image(Rect{200, 100, 210, 110}, image.data());
    set_raster_operation(GetParam().op);
    write_image(Rect{40, 10, 50, 20}, image.data());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int present = before[y * 320 + x];
            int want = present;
            // Pen 100 gives 100 under replace, 155 under complement and 255 - present under
            // invert. For the picture, pixel (40, 10) came from (200, 100), hence the shift by 160
            // columns and 90 rows.
            if (x >= 10 && x < 30 && y >= 10 && y < 20) want = GetParam().expected(100, present);
            if (x >= 40 && x < 50 && y >= 10 && y < 20)
                want = GetParam().expected(before[(y + 90) * 320 + x + 160], present);
            ASSERT_EQ(screen_pixel(x, y), want) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Ops, RasterOpTest,
                         ::testing::Values(OpCase{raster_replace, [](int s, int) { return s; }},
                                           OpCase{raster_complement, [](int s, int) { return 255 - s; }},
                                           OpCase{raster_invert, [](int, int d) { return 255 - d; }}));

TEST_F(KitTest, EraseAndPatternsReplaceWhateverTheOperation) {
    fill_screen_with_pattern();
    set_raster_operation(raster_invert);
    set_background_colour(7);
    // Invert is in force, yet both calls must store the plain colours 7 and 9. Pattern 1 has the
    // pen in every column checked, so its box looks solid.
    erase_rectangle(Rect{0, 0, 16, 8});
    set_pen_colour(9);
    EXPECT_EQ(fill_rectangle_with_pattern(Rect{16, 0, 32, 8}, 1), 0);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(screen_pixel(x, 3), 7);
        EXPECT_EQ(screen_pixel(x + 16, 3), 9);
    }
}

TEST_F(KitTest, DrawingStaysInsideTheClipAndPortRectangles) {
    MemoryPort memory = make_memory_port(64, 48);
    set_port_size(40, 30);
    // The clip reaches past the port and the box past both, which leaves their intersection:
    // columns 10 to 39 and rows 5 to 29. The bitmap is larger than the port, so anything spilling
    // over the port's edge would be seen.
    set_clip_rectangle(Rect{10, 5, 100, 100});
    set_pen_colour(200);
    fill_box(-50, -50, 200, 200);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            bool inside = x >= 10 && x < 40 && y >= 5 && y < 30;
            ASSERT_EQ(memory.at(x, y), inside ? 200 : 0) << x << "," << y;
        }
    release_memory_port(memory);
}

TEST_F(KitTest, OriginMovesLocalCoordinatesAndTheRectanglesWithThem) {
    set_port_origin(5, -25);
    Rect r = port_rectangle();
    EXPECT_EQ(r.x0, 5);
    EXPECT_EQ(r.y0, -25);
    EXPECT_EQ(r.x1, 325);
    EXPECT_EQ(r.y1, 175);
    set_pen_colour(50);
    // Local (5, -25) is the port's top-left pixel; nothing of the port is lost to clipping.
    fill_box(5, -25, 15, -20);
    // Local (320, 170) is screen (315, 195), and the box runs 5 columns and 5 rows past the port,
    // so only the 5 x 5 pixels up to (319, 199) remain.
    fill_box(320, 170, 330, 180);
    EXPECT_EQ(screen_pixel(0, 0), 50);
    EXPECT_EQ(screen_pixel(9, 4), 50);
    EXPECT_EQ(screen_pixel(10, 5), 0);
    EXPECT_EQ(screen_pixel(315, 195), 50);
    EXPECT_EQ(screen_pixel(319, 199), 50);
    set_port_origin(0, 0);
    r = port_rectangle();
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.y0, 0);
    EXPECT_EQ(r.x1, 320);
    EXPECT_EQ(r.y1, 200);
    // The clip rectangle must follow the origin back as well; left at its shifted edges it would
    // cut later drawing.
    EXPECT_EQ(screen->clip_rect.x1, 320);
}

TEST_F(KitTest, SetRectangleOrdersTheCorners) {
    Rect r;
    set_rectangle(&r, 319, 45, 0, 5);
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.y0, 5);
    EXPECT_EQ(r.x1, 319);
    EXPECT_EQ(r.y1, 45);
}

// The highest bit is the leftmost pixel and a row repeats every eight columns: 0xc1 is 1100 0001,
// so columns 0, 1 and 7 take the pen, then 8, 9 and 15.
bool pattern_bit(uint8_t row_bits, int x) { return row_bits & (0x80 >> (x & 7)); }

TEST_F(KitTest, PatternsAreAnchoredToThePortCornerWhateverTheOrigin) {
    // Pattern 9's rows, and pattern 1 stands in for any number past the table.
    const uint8_t pattern9[8] = {0xc1, 0xe0, 0x70, 0x38, 0x1c, 0x0e, 0x07, 0x83};
    set_pen_colour(255);
    set_background_colour(0);
    EXPECT_EQ(fill_rectangle_with_pattern(Rect{3, 5, 40, 30}, 9), 0);
    set_port_origin(-100, -50);  // local (x, y) is now screen (x + 100, y + 50)
    // This starts at screen (1, 50), and 50 & 7 = 2, so its first row is pattern row 2, 0x70. A
    // pattern tied to local coordinates or to the rectangle's own corner would come out of step.
    EXPECT_EQ(fill_rectangle_with_pattern(Rect{-99, 0, -60, 30}, 9), 0);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 60; ++x) {
            bool first = x >= 3 && x < 40 && y >= 5 && y < 30;
            bool second = x >= 1 && x < 40 && y >= 50 && y < 80;
            if (!first && !second) continue;
            ASSERT_EQ(screen_pixel(x, y), pattern_bit(pattern9[y & 7], x) ? 255 : 0) << x << "," << y;
        }
    // A number outside the table returns nonzero yet still fills. The two boxes cover screen
    // columns 300 to 319 in rows 150 to 159, which the last loop samples along row 155.
    EXPECT_NE(fill_rectangle_with_pattern(Rect{200, 100, 210, 110}, 32), 0);
    EXPECT_NE(fill_rectangle_with_pattern(Rect{210, 100, 220, 110}, -1), 0);
    for (int x = 300; x < 320; ++x) EXPECT_EQ(screen_pixel(x, 155), 255);
}

// A patterned rectangle is the union of its pixels: each pixel filled on its own as a 1 x 1
// rectangle gives the same colour, for every pattern, on ports of odd widths, through origins
// and clip rectangles, wherever a row starts and ends against the pattern's eight columns.
TEST_F(KitTest, PatternedRectanglesMatchTheirPixelsFilledOneByOne) {
    std::mt19937 random(8);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int sizes[][2] = {{320, 200}, {13, 9}, {61, 40}};
    for (const auto& size : sizes) {
        MemoryPort whole = make_memory_port(size[0], size[1]);
        MemoryPort single = make_memory_port(size[0], size[1]);
        for (int round = 0; round < 200; ++round) {
            int pattern = between(0, 31), origin_x = between(-20, 20), origin_y = between(-20, 20);
            Rect rect{int16_t(between(-30, size[0] + 10)), int16_t(between(-30, size[1] + 10)), 0, 0};
            // Width or height may come out as 0, and the clip's corners are picked independently,
            // so it may be empty or reversed; both ports must still agree.
            rect.x1 = int16_t(rect.x0 + between(0, size[0] + 20));
            rect.y1 = int16_t(rect.y0 + between(0, size[1] + 20));
            Rect clip{int16_t(between(-10, size[0])), int16_t(between(-10, size[1])), int16_t(between(0, size[0] + 10)),
                      int16_t(between(0, size[1] + 10))};
            // Origin, clip and colours go to the current port, so each port is made current in
            // turn and given the same settings; otherwise the comparison would mean nothing.
            for (MemoryPort* memory : {&whole, &single}) {
                make_port_current(memory->port);
                set_port_origin(origin_x, origin_y);
                set_clip_rectangle(clip);
                // Pen colours run from 200 to 249, background colours from 0 to 49, and the bitmap
                // starts at 123, so a pixel left unfilled cannot pass for a filled one.
                set_pen_colour(uint8_t(200 + round % 50));
                set_background_colour(uint8_t(round % 50));
                for (int y = 0; y < size[1]; ++y)
                    for (int x = 0; x < size[0]; ++x) memory->at(x, y) = 123;
            }
            make_port_current(whole.port);
            fill_rectangle_with_pattern(rect, pattern);
            make_port_current(single.port);
            for (int y = rect.y0; y < rect.y1; ++y)
                for (int x = rect.x0; x < rect.x1; ++x)
                    fill_rectangle_with_pattern(Rect{int16_t(x), int16_t(y), int16_t(x + 1), int16_t(y + 1)}, pattern);
            for (int y = 0; y < size[1]; ++y)
                for (int x = 0; x < size[0]; ++x)
                    ASSERT_EQ(whole.at(x, y), single.at(x, y))
                        << x << "," << y << " pattern " << pattern << " rect " << rect.x0 << "," << rect.y0 << ","
                        << rect.x1 << "," << rect.y1 << " origin " << origin_x << "," << origin_y;
        }
        make_port_current(screen);
        release_memory_port(whole);
        release_memory_port(single);
    }
}

}  // namespace
