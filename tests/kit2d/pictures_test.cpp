// Pictures held in memory (size, reading, writing) and copies between ports.
#include "kit_fixture.h"

#include <cstring>

namespace {

PictureImageHeader header_of(const std::vector<uint8_t>& image) {
    PictureImageHeader h;
    std::memcpy(&h, image.data(), sizeof h);
    return h;
}

TEST(ImageSize, FollowsTheRowRule) {
    // 12 + height x (row bytes + 2), row bytes = width + parity rounded up to even.
    EXPECT_EQ(image_size(Rect{0, 0, 324, 200}), 65212);
    // The parity is that of the left column, so the same width of 3 gives 3 + 1 = 4 here and 3 +
    // 0, rounded up to 4, in the next case.
    EXPECT_EQ(image_size(Rect{1, 0, 4, 1}), 12 + 1 * (4 + 2));  // width 3, parity 1
    EXPECT_EQ(image_size(Rect{2, 5, 5, 7}), 12 + 2 * (4 + 2));  // width 3, parity 0
    EXPECT_EQ(image_size(Rect{7, 0, 7, 9}), 12 + 9 * (2 + 2));  // width 0, parity 1
}

TEST_F(KitTest, ReadingTheWideBackgroundFromTheScreenGivesZerosPastColumn320) {
    fill_screen_with_pattern();
    Rect picture_rect{0, 0, 324, 200};
    // One byte past what the picture takes, to see that nothing is written beyond it.
    std::vector<uint8_t> image(size_t(image_size(picture_rect)), 0xEE);
    read_image(picture_rect, image.data());
    PictureImageHeader h = header_of(image);
    EXPECT_EQ(h.width, 324);
    EXPECT_EQ(h.height, 200);
    EXPECT_EQ(h.parity, 0);
    EXPECT_EQ(h.row_bytes, 324);
    EXPECT_EQ(h.bits_per_pixel, 8);
    EXPECT_EQ(h.planes, 1);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 324; ++x)
            ASSERT_EQ(image[12 + y * 324 + x], x < 320 ? screen_pixel(x, y) : 0) << x << "," << y;
    // image_size counts two bytes a row more than row_bytes, so 200 x 2 = 400 bytes remain after
    // the last row; the first of them must still hold the filling.
    EXPECT_EQ(image[12 + 200 * 324], 0xEE);
}

TEST_F(KitTest, PictureReadAtAnOddColumnWritesBackElsewhere) {
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    Rect source{5, 3, 12, 9};
    std::vector<uint8_t> image(size_t(image_size(source)));
    read_image(source, image.data());
    EXPECT_EQ(header_of(image).parity, 1);
    EXPECT_EQ(header_of(image).row_bytes, 8);
    // Seven pixels read from odd column 5 go back at even column 100. The eighth byte of each row
    // carries no pixel, so the neighbours at columns 99 and 107 must keep their colours.
    write_image(Rect{100, 60, 107, 66}, image.data());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(screen_pixel(100 + x, 60 + y), before[(3 + y) * 320 + 5 + x]);
    EXPECT_EQ(screen_pixel(107, 60), before[60 * 320 + 107]);
    EXPECT_EQ(screen_pixel(99, 60), before[60 * 320 + 99]);
}

TEST_F(KitTest, WriteImageIsClippedToItsRectangleAndThePort) {
    fill_screen_with_pattern();
    std::vector<uint8_t> image(size_t(image_size(Rect{0, 0, 40, 30})));
    read_image(Rect{0, 0, 40, 30}, image.data());
    std::vector<uint8_t> before = screen_copy();
    // A rectangle smaller than the picture, and one hanging over the port's corner.
    write_image(Rect{100, 100, 110, 105}, image.data());
    // The picture is 40 x 30 and the rectangle 100 x 110, but only 20 columns and 10 rows of it
    // lie on the screen, so that much of the picture's top-left corner appears.
    write_image(Rect{300, 190, 400, 300}, image.data());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int want = before[y * 320 + x];
            if (x >= 100 && x < 110 && y >= 100 && y < 105) want = before[(y - 100) * 320 + x - 100];
            if (x >= 300 && y >= 190) want = before[(y - 190) * 320 + x - 300];
            ASSERT_EQ(screen_pixel(x, y), want) << x << "," << y;
        }
}

TEST_F(KitTest, WriteImageRefusesAHeaderWhoseRowsCannotHoldItsPixels) {
    // The header claims 8 pixels a row in 4 bytes, and the buffer holds just 4 x 4 bytes of
    // pixels, all 9, so anything drawn from it would show at (0, 0).
    std::vector<uint8_t> image(12 + 4 * 4, 9);
    PictureImageHeader h{8, 4, 0, 0, 4, 8, 1};
    std::memcpy(image.data(), &h, sizeof h);
    write_image(Rect{0, 0, 8, 4}, image.data());
    EXPECT_EQ(screen_pixel(0, 0), 0);
}

TEST_F(KitTest, CopyTakesTheSmallerSizeAndTheDestinationOperation) {
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    MemoryPort target = make_memory_port(100, 100);
    set_raster_operation(raster_complement);
    copy_pixels(screen, target.port, Rect{10, 20, 60, 60}, Rect{5, 5, 35, 65});
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            bool copied = x >= 5 && x < 35 && y >= 5 && y < 45;  // 30 wide (destination), 40 tall (source)
            int want = copied ? 255 - before[(y - 5 + 20) * 320 + x - 5 + 10] : 0;
            ASSERT_EQ(target.at(x, y), want) << x << "," << y;
        }
    release_memory_port(target);
}

TEST_F(KitTest, CopyClipsTheSourceToItsPortAndTheDestinationToItsClip) {
    MemoryPort source = make_memory_port(20, 20);
    // The part that gets copied, columns 0 to 14 of rows 10 to 14, holds no 0 even after the
    // values wrap at 256, so a copied pixel cannot be mistaken for an untouched one.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) source.at(x, y) = uint8_t(1 + x + 20 * y);
    make_port_current(screen);
    set_clip_rectangle(Rect{0, 0, 320, 105});
    copy_pixels(source.port, screen, Rect{-5, 10, 15, 30}, Rect{100, 100, 120, 120});
    for (int y = 95; y < 125; ++y)
        for (int x = 95; x < 125; ++x) {
            // Five source columns lie left of the port, so screen columns 100 to 104 stay
            // untouched and source column 0 lands at 105: clipping must not shift the rest.
            int sx = x - 100 - 5, sy = y - 100 + 10;
            bool copied = x >= 100 && x < 120 && y >= 100 && y < 105 && sx >= 0;
            ASSERT_EQ(screen_pixel(x, y), copied ? source.at(sx, sy) : 0) << x << "," << y;
        }
    release_memory_port(source);
}

TEST_F(KitTest, OverlappingCopyWithinOnePortMovesTheOldPixels) {
    fill_screen_with_pattern();
    std::vector<uint8_t> before = screen_copy();
    // The picture moves 3 right and 2 down over itself. Copied in place from the top left, later
    // reads would meet pixels already overwritten, so the result is held against the copy taken
    // before.
    copy_pixels(screen, screen, Rect{10, 10, 110, 90}, Rect{13, 12, 113, 92});
    for (int y = 12; y < 92; ++y)
        for (int x = 13; x < 113; ++x) ASSERT_EQ(screen_pixel(x, y), before[(y - 2) * 320 + x - 3]) << x << "," << y;
}

TEST_F(KitTest, OnlyAWholePortCopyToTheScreenCompletesAFrame) {
    MemoryPort offscreen = make_memory_port(320, 200);
    Rect whole = port_rectangle();
    // Only the change in this count matters: the partial copy and the one between memory ports
    // must leave it alone, and the full copy to the screen adds one.
    uint64_t frames = machine::display::presented_frames();
    copy_pixels(offscreen.port, screen, whole, Rect{0, 0, 160, 100});
    EXPECT_EQ(machine::display::presented_frames(), frames);
    MemoryPort other = make_memory_port(320, 200);
    copy_pixels(offscreen.port, other.port, whole, whole);
    EXPECT_EQ(machine::display::presented_frames(), frames);
    copy_pixels(offscreen.port, screen, whole, whole);
    EXPECT_EQ(machine::display::presented_frames(), frames + 1);
    release_memory_port(other);
    release_memory_port(offscreen);
}

}  // namespace
