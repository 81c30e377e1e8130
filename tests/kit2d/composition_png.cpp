// Draws one screen of every kind of figure the kit has (a patterned bar, a picture, stars in
// invert mode, wave lines with a 1 x 10 pen, discs) and writes it as a grey-ramp PNG, to look at.
#include "devices/display.h"
#include "platform/kit2d.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

// Takes the rows straight from display memory, so the grey levels are the raw colour indices and
// the palette plays no part.
bool write_png(const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back here, so this branch frees its
    // structures and closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < 200; ++y) png_write_row(png, machine::display::memory() + y * 320);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a failed close counts as a failed write.
    return std::fclose(out) == 0;
}

void compose() {
    Rect screen = port_rectangle();
    // A backdrop of diagonal grey bands, written as a picture.
    static uint8_t picture[12 + 200 * 324];
    // Pixels follow a 12-byte header. The bands are four pixels wide with values from 40 to 199: x
    // + y = 8 gives 2 * 3 + 40 = 46.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 324; ++x) picture[12 + y * 324 + x] = uint8_t(((x + y) / 4) * 3 % 160 + 40);
    PictureImageHeader header{324, 200, 0, 0, 324, 8, 1};
    *reinterpret_cast<PictureImageHeader*>(picture) = header;
    write_image(Rect{0, 0, 324, 200}, picture);

    fill_rectangle_with_pattern(Rect{0, 0, 320, 12}, 24);
    // Stays in force for the stars, waves and discs, until replace is put back at the end.
    set_raster_operation(raster_invert);
    Point star[10];
    PolygonRecord record{0, 9, screen};
    for (float radius : {90.0f, 60.0f}) {
        for (int i = 0; i < 10; ++i) {
            // The negative radius throws even points across the centre, so the outline crosses
            // itself: with radius 90, point 0 is (160, 28) and point 1 is (212, 172).
            float r = i % 2 ? radius : -radius * 0.8f;
            star[i] = Point{int16_t(r * std::sin(i * 36 / 57.2) + 160), int16_t(r * std::cos(i * 36 / 57.2) + 100)};
        }
        fill_polygons(1, &record, star);
    }
    set_pen_size(1, 10);
    Point wave[41];
    for (int k = 0; k < 41; ++k) wave[k] = Point{int16_t(8 * k), int16_t(25 * std::sin(k * 18 / 57.2))};
    for (int line : {40, 150}) {
        // The wave swings around y = 0; an origin of -40 puts that y 40 rows down the screen.
        set_port_origin(0, -line);
        draw_polyline(41, wave);
    }
    set_port_origin(0, 0);
    for (int k = 0; k < 3; ++k) {
        // The centres lie 60 pixels from (160, 100). For k = 0 the disc spans rows 110 to 210,
        // past the bottom edge, and relies on clipping.
        int dx = int(60 * std::sin(k * 120 / 57.2)), dy = int(60 * std::cos(k * 120 / 57.2));
        Rect disc;
        set_rectangle(&disc, 110 + dx, 50 + dy, 210 + dx, 150 + dy);
        fill_oval(disc);
    }
    set_raster_operation(raster_replace);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kit2d_composition out.png\n");
        return 64;
    }
    if (open_2d_kit(320, 200, 8, 1) != 0) return 1;
    compose();
    // The picture is read from display memory afterwards, so closing the kit must leave the pixels
    // alone.
    close_2d_kit();
    return write_png(argv[1]) ? 0 : 1;
}
