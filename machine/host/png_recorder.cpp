// Writes presented frames as indexed PNG files with libpng.
#include "host/png_recorder.h"

#include <png.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "devices/display.h"
#include "dos/lost_output.h"
#include "dos/output_file.h"
#include "host/picture_conversion.h"
#include "host/presentation.h"
#include "settings/outside_text.h"

namespace machine::host {

namespace {

std::string record_folder;
int hook_id = 0;
bool recording = false;

void record_frame(const PresentedFrame& frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06" PRIu64 ".png", frame.number);
    std::string why;
    if (write_indexed_png(record_folder + name, frame.pixels, frame.dac, &why)) return;
    stop_png_recorder();
    end_for_lost_output("mode13: cannot write " + shown_path(record_folder + name) + " (" + why + ")");
}

}  // namespace

namespace {

// One PNG of 8-bit samples: RGB rows, or indices with a palette of 256 colours (then also a
// 5:6 pixel aspect, the display's), into a file it closes. False, with the reason, when the
// file cannot be written whole.
bool write_png(std::FILE* file, int width, int height, const uint8_t* rows, const png_color* palette,
               int compression_level, std::string* why) {
    errno = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        *why = write_failure(errno);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, compression_level);
    png_set_IHDR(png, info, width, height, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_set_PLTE(png, info, palette, 256);
        // Pixels per unit: 6 across for every 5 down, so that a pixel is 5 wide to 6 tall.
        png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
    }
    png_write_info(png, info);
    const size_t row_bytes = static_cast<size_t>(width) * (palette ? 1 : 3);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows + y * row_bytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0) failed = true;
    if (failed) *why = write_failure(errno);
    return !failed;
}

bool write_png(const std::string& path, int width, int height, const uint8_t* rows, const png_color* palette,
               int compression_level, std::string* why) {
    std::FILE* file = open_output_stream(path, OutputCreation::replace, why);
    return file && write_png(file, width, height, rows, palette, compression_level, why);
}

}  // namespace

bool write_indexed_png(const std::string& path, const uint8_t* pixels, const uint8_t* dac, std::string* why) {
    std::string ignored;
    std::FILE* file = open_output_stream(path, OutputCreation::replace, why ? why : &ignored);
    return file && write_indexed_png(file, pixels, dac, why);
}

bool write_indexed_png(std::FILE* file, const uint8_t* pixels, const uint8_t* dac, std::string* why) {
    png_color palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {widen_dac_component(dac[i * 3]), widen_dac_component(dac[i * 3 + 1]),
                      widen_dac_component(dac[i * 3 + 2])};
    std::string ignored;
    // Frames are many and short-lived: fast compression keeps recording close to real time.
    return write_png(file, display::width, display::height, pixels, palette, 1, why ? why : &ignored);
}

bool write_rgb_png(const std::string& path, int width, int height, const uint8_t* rgb, std::string* why) {
    std::string ignored;
    return write_png(path, width, height, rgb, nullptr, PNG_Z_DEFAULT_COMPRESSION, why ? why : &ignored);
}

bool start_png_recorder(const std::string& folder, std::string* error) {
    stop_png_recorder();
    std::error_code not_made, not_there;
    std::filesystem::create_directories(folder, not_made);
    if (!std::filesystem::is_directory(folder, not_there)) {
        std::string why = (not_made ? not_made : not_there).message();
        *error = "mode13: MODE13_RECORD=" + shown_path(folder) + " cannot be made as a folder (" + why + ")";
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        *error = "mode13: MODE13_RECORD=" + shown_path(folder) + " is a folder that cannot be written";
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
