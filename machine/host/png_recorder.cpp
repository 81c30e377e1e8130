// Writes presented frames as indexed PNG files with libpng.
#include "host/png_recorder.h"

#include <png.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "devices/display.h"
#include "host/picture_conversion.h"
#include "host/presentation.h"

namespace machine::host {

namespace {

std::string record_folder;
int hook_id = 0;
bool recording = false;

void record_frame(const PresentedFrame& frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06" PRIu64 ".png", frame.number);
    if (write_indexed_png(record_folder + name, frame.pixels, frame.dac)) return;
    // A full disc or a vanished folder: say so once and stop, rather than once per frame.
    std::fprintf(stderr, "mode13: cannot write %s%s; recording stopped\n", record_folder.c_str(), name);
    stop_png_recorder();
}

}  // namespace

bool write_indexed_png(const std::string& path, const uint8_t* pixels, const uint8_t* dac) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // Frames are many and short-lived: fast compression keeps recording close to real time.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, display::width, display::height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {widen_dac_component(dac[i * 3]), widen_dac_component(dac[i * 3 + 1]),
                      widen_dac_component(dac[i * 3 + 2])};
    png_set_PLTE(png, info, palette, 256);
    // Pixels per unit: 6 across for every 5 down, so that a pixel is 5 wide to 6 tall.
    png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (int y = 0; y < display::height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + y * display::width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

bool start_png_recorder(const std::string& folder, std::string* error) {
    stop_png_recorder();
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (!std::filesystem::is_directory(folder)) {
        *error = "mode13: MODE13_RECORD=" + folder + " cannot be made as a folder";
        return false;
    }
    record_folder = folder;
    hook_id = add_frame_hook(record_frame);
    recording = true;
    return true;
}

void stop_png_recorder() {
    if (!recording) return;
    remove_frame_hook(hook_id);
    recording = false;
}

}  // namespace machine::host
