// The copy of the background window into the camera picture before a 3D scene renders.
// Both pictures have rows 324 bytes apart, so one byte offset serves source and target.
#include <algorithm>
#include <cstring>

#include "assets/assets.h"
#include "display/surfaces.h"
#include "show/show_state.h"

namespace {
constexpr int pitch = camera_picture_pitch;
constexpr int visible_width = 320;
constexpr int visible_rows = 200;
constexpr int header_bytes = sizeof(PictureImageHeader);
}  // namespace

void copy_background_window() {
    if (background_slot < 0 || background_slot > 3) return;
    copy_picture_window(background_images[background_slot]);
}

void copy_picture_window(const uint8_t* picture) {
    if (bg_window_rows <= 0) return;
    if (!picture || !camera_raster) return;

    // The window is clipped to the visible picture, so that no window can write outside
    // the camera picture or read outside the background picture.
    long long x0 = std::max<long long>(bg_window_x, 0);
    long long x1 = std::min<long long>(static_cast<long long>(bg_window_x) + bg_window_width, visible_width);
    long long y0 = std::max<long long>(bg_window_y, 0);
    long long y1 = std::min<long long>(static_cast<long long>(bg_window_y) + bg_window_rows, visible_rows);
    if (x1 <= x0) return;

    const uint8_t* pixels = picture + header_bytes;
    size_t bytes = static_cast<size_t>(x1 - x0);
    for (long long row = y0; row < y1; ++row) {
        long long offset = row * pitch + x0;
        std::memcpy(camera_raster + offset, pixels + offset, bytes);
    }
}
