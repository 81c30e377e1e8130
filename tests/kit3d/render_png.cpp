// Writes the picture scene, as the display would show it through the kit's palette, to a PNG:
//   kit3d_render_png out.png
#include <png.h>

#include <cstdio>
#include <vector>

#include "kit3d/kit_palette.h"
#include "picture_scene.h"

// Runs the scene through the kit in a fixed order: the kit is opened first, the background is
// painted before the frame is rendered, and only then is the 8-bit picture read back and turned
// into RGB rows for libpng. Exits with 2 for a wrong argument count and 1 when the output file
// can't be opened.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kit3d_render_png out.png\n");
        return 2;
    }
    open_3d_kit("DOS");
    PictureScene scene = build_picture_scene(1000);
    paint_background(scene.camera);
    render_picture_frame(scene);
    const uint8_t* picture = get_camera_picture(scene.camera);
    const auto& palette = machine::kit3d::kit_palette();
    std::vector<uint8_t> rgb(320 * 200 * 3);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            for (int c = 0; c < 3; ++c) {
                // Rows in the camera's picture are camera_picture_pitch bytes apart, while the RGB
                // buffer is packed at 320 pixels a row.
                int v = palette[picture[y * camera_picture_pitch + x]][c];
                // Widens a 6-bit level to 8 bits by repeating its top bits at the bottom, so 0
                // stays 0 and 63 becomes 252 | 3 = 255.
                rgb[(y * 320 + x) * 3 + c] = uint8_t((v << 2) | (v >> 4));
            }
    FILE* file = std::fopen(argv[1], "wb");
    if (!file) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < 200; ++y) png_write_row(png, rgb.data() + y * 320 * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return 0;
}
