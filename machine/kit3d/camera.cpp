// The camera: its picture, where it stands and looks, and the 32 x 32 tiles that decide which
// parts of the picture reach the display.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "devices/display.h"
#include "kit3d/colour_map.h"
#include "kit3d/kit_state.h"
#include "settings/settings.h"

using namespace machine::kit3d;

namespace {

// Keeps each camera's settings and picture, and copies the picture to the display by tiles.
// Marking an area makes its tiles go out at each show; clearing paints the marked tiles with the
// background, unmarks them and flags them to go out once more, which wipes old drawing from the
// display. Beginning an update readies the depth buffer and records the camera in the kit's shared
// state until the update ends or the camera is destroyed. A handle that finds no camera makes
// these calls do nothing, or return null where a picture is asked for.
CameraData* camera_of(Camera camera) { return kit().cameras.get(int32_t(camera)); }

// The rectangle clipped to the picture, as x0, y0, x1, y1 (exclusive); false when empty.
bool clip_to_picture(int x, int y, int width, int height, int out[4]) {
    // Sums are taken in 64 bits so that a large x plus width cannot overflow. An x of -10 with
    // width 50 gives columns 0 to 40.
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t(x) + width, picture_width);
    int64_t y1 = std::min<int64_t>(int64_t(y) + height, picture_height);
    if (width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0) return false;
    out[0] = int(x0), out[1] = int(y0), out[2] = int(x1), out[3] = int(y1);
    return true;
}

// A tile's rectangle within the picture (the last row of tiles is 8 rows tall).
void tile_rectangle(int row, int column, int out[4]) {
    out[0] = column * tile_size;
    out[1] = row * tile_size;
    out[2] = std::min(out[0] + tile_size, picture_width);
    out[3] = std::min(out[1] + tile_size, picture_height);
}

}  // namespace

Camera create_camera(int width, int height) {
    if (machine::fault_active("camera")) return Camera::none;
    if (width < 1 || width > picture_width || height < 1 || height > picture_height) return Camera::none;
    auto camera = std::make_unique<CameraData>();
    camera->viewport_width = width;
    camera->viewport_height = height;
    return Camera(kit().cameras.add(std::move(camera)));
}

void destroy_camera(Camera camera) {
    // Without this the kit would go on naming a destroyed camera as the one being updated.
    if (kit().camera_being_updated == int32_t(camera)) kit().camera_being_updated = 0;
    kit().cameras.remove(int32_t(camera));
}

void set_camera_near_clip(Camera camera, FixedReal distance) {
    CameraData* c = camera_of(camera);
    if (c && distance > 0) c->near_clip = float(from_fixed(distance));
}

void set_camera_viewport(Camera camera, int x, int y, int width, int height) {
    CameraData* c = camera_of(camera);
    int r[4];
    // A viewport partly outside shrinks to what is visible, so x -20 with width 100 becomes x 0
    // with width 80; one wholly outside leaves the old viewport in place.
    if (!c || !clip_to_picture(x, y, width, height, r)) return;
    c->viewport_x = r[0];
    c->viewport_y = r[1];
    c->viewport_width = r[2] - r[0];
    c->viewport_height = r[3] - r[1];
}

void set_camera_view_window(Camera camera, FixedReal half_width, FixedReal half_height) {
    CameraData* c = camera_of(camera);
    if (!c || half_width <= 0 || half_height <= 0) return;
    // Half the view's extent at distance 1: plane_distance multiplies it by depth to find the
    // sides.
    c->half_width = float(from_fixed(half_width));
    c->half_height = float(from_fixed(half_height));
}

void set_camera_background_colour(Camera camera, FixedReal red, FixedReal green, FixedReal blue) {
    CameraData* c = camera_of(camera);
    if (!c) return;
    // Out-of-range components are clamped, then rounded: 0.5 becomes 127.5 and so 128.
    auto c8 = [](FixedReal v) { return int(std::lround(std::clamp(from_fixed(v), 0.0, 1.0) * 255)); };
    c->background = nearest_kit_colour(c8(red), c8(green), c8(blue));
}

void move_camera(Camera camera, FixedReal side, FixedReal up, FixedReal forward) {
    CameraData* c = camera_of(camera);
    if (!c) return;
    float s = float(from_fixed(side)), u = float(from_fixed(up)), f = float(from_fixed(forward));
    // Steps follow the camera's own axes, not the world's. Forward is subtracted because the
    // camera looks along -back: with the default axes, forward 1 lowers z by 1.
    c->position.x += s * c->right.x + u * c->up.x - f * c->back.x;
    c->position.y += s * c->right.y + u * c->up.y - f * c->back.y;
    c->position.z += s * c->right.z + u * c->up.z - f * c->back.z;
}

uint8_t* get_camera_picture(Camera camera) {
    CameraData* c = camera_of(camera);
    // The memory belongs to the camera and goes with it. Its rows are camera_picture_pitch bytes
    // apart, which is more than picture_width.
    return c ? c->picture.data() : nullptr;
}

void begin_camera_update(Camera camera) {
    CameraData* c = camera_of(camera);
    if (!c) return;
    kit().camera_being_updated = int32_t(camera);
    // Only the rectangle the last frame wrote is reset, which spares the rest of the buffer. Depth
    // is 1 / distance, so 0 means infinitely far.
    int* t = c->depth_touched;
    for (int y = t[1]; y < t[3]; ++y)
        std::fill(c->depth.begin() + y * picture_width + t[0], c->depth.begin() + y * picture_width + t[2], 0.0f);
    // An inside-out rectangle, ready to be widened by minimum and maximum; left as it is, it makes
    // the next reset loop run over no rows.
    t[0] = picture_width, t[1] = picture_height, t[2] = 0, t[3] = 0;
}

void end_camera_update(Camera camera) {
    if (kit().camera_being_updated == int32_t(camera)) kit().camera_being_updated = 0;
}

void clear_camera_picture(Camera camera) {
    CameraData* c = camera_of(camera);
    if (!c) return;
    for (int row = 0; row < tile_rows; ++row)
        for (int column = 0; column < tile_columns; ++column) {
            if (!c->marked[row][column]) continue;
            int t[4];
            tile_rectangle(row, column, t);
            for (int y = t[1]; y < t[3]; ++y)
                std::memset(c->picture.data() + y * camera_picture_pitch + t[0], c->background, t[2] - t[0]);
            c->marked[row][column] = false;
            c->cleared[row][column] = true;
        }
}

void mark_camera_area(Camera camera, int x, int y, int width, int height) {
    CameraData* c = camera_of(camera);
    int r[4];
    if (!c || !clip_to_picture(x, y, width, height, r)) return;
    // A tile touched at all is marked whole. Right and bottom are exclusive, hence the - 1:
    // columns 30 to 32 touch only tile 0, while 30 to 34 touch tiles 0 and 1.
    for (int row = r[1] / tile_size; row <= (r[3] - 1) / tile_size; ++row)
        for (int column = r[0] / tile_size; column <= (r[2] - 1) / tile_size; ++column) c->marked[row][column] = true;
}

void unmark_camera_area(Camera camera, int x, int y, int width, int height) {
    CameraData* c = camera_of(camera);
    int r[4];
    if (!c || !clip_to_picture(x, y, width, height, r)) return;
    for (int row = 0; row < tile_rows; ++row)
        for (int column = 0; column < tile_columns; ++column) {
            int t[4];
            tile_rectangle(row, column, t);
            // Only tiles wholly inside are unmarked, so a partly covered one still reaches the
            // display. An area 40 wide from x 0 frees column 0 but not column 1.
            if (t[0] >= r[0] && t[1] >= r[1] && t[2] <= r[2] && t[3] <= r[3]) c->marked[row][column] = false;
        }
}

void show_camera_picture(Camera camera) {
    CameraData* c = camera_of(camera);
    if (!c) return;
    uint8_t* screen = machine::display::memory();
    for (int row = 0; row < tile_rows; ++row)
        for (int column = 0; column < tile_columns; ++column) {
            if (!c->marked[row][column] && !c->cleared[row][column]) continue;
            int t[4];
            tile_rectangle(row, column, t);
            for (int y = t[1]; y < t[3]; ++y)
                std::memcpy(screen + y * machine::display::width + t[0],
                            c->picture.data() + y * camera_picture_pitch + t[0], t[2] - t[0]);
            // Only the cleared flag is spent here; marked tiles stay marked and are copied again
            // at the next show.
            c->cleared[row][column] = false;
        }
    machine::display::complete_frame();
}
