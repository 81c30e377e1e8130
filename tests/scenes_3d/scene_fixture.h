// A headless machine with the virtual clock for each 3D scene test, with the show's camera
// and world scene set up as start-up leaves them, and synthetic content of the tests' own:
// background pictures and texture backdrops whose every pixel tells where it came from,
// tagged palettes, shapes written as small shape scripts into a scratch folder, and textures
// of a chosen number of frames.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kit3d/kit_state.h"
#include "platform/kit2d.h"
#include "display/surfaces.h"
#include "platform/kit3d.h"

// Tile marks of the camera picture, [row][column], 7 rows of 10.
using TileMarks = std::array<std::array<bool, machine::kit3d::tile_columns>, machine::kit3d::tile_rows>;

// The tiles a rectangle touches, clipped to the picture: the marks a mark of it makes.
TileMarks tiles_touched(int x, int y, int width, int rows);
TileMarks all_tiles();
TileMarks no_tiles();

// Scripts of small shapes. Each square is a single quad with both windings, so that it is
// seen from either side.
std::string square_script(float centre_x, float centre_y, float half_side);
// A square 50 units to the side of the origin: the camera never sees it, so it draws nothing
// and leaves the pictures as the scene's copies made them.
std::string unseen_square_script();
// count vertices along a line, with one triangle on the first three.
std::string line_of_vertices_script(int count, float x_step, float y);

constexpr int picture_pitch = 324;
constexpr int picture_width = 320;
constexpr int picture_rows = 200;
constexpr int header_bytes = 12;
constexpr uint8_t sentinel = 0xEE;  // a colour no synthetic picture uses

class Scene3dTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pixel (row, column) of background picture `slot`; never the sentinel.
    static uint8_t background_pixel(int slot, int row, int column);
    // Every pixel of texture backdrop k has the colour 100 + k, its hidden columns 320..323
    // the colour 150 + k.
    static uint8_t backdrop_pixel(int k, int column) { return uint8_t(column < 320 ? 100 + k : 150 + k); }
    // Entry k of the tagged palettes: the tag in blue, k spread over red and green, every
    // component already a 6-bit display value.
    static PaletteEntry tagged_entry(int tag, int k);

    // A shape read from a script written into the scratch folder.
    Shape shape_from_script(const std::string& script);
    // A texture of `frames` square frames of 4 x 4 read from a BMP in the scratch folder.
    Texture texture_of_frames(int frames);
    // A texture put straight into the kit's tables with no frames at all, which no BMP gives.
    static Texture texture_without_frames();

    // Moves the virtual clock to the start of a tick and gives that tick: the next clock read
    // of a frame gives it too.
    static uint32_t settle_clock();
    // Makes the next frame's show time (now_ticks - show_start_ticks) t.
    static void next_frame_at_show_time(uint32_t t);

    // The camera picture: 200 rows of 324 bytes, of which 320 are the picture.
    static uint8_t* camera() { return get_camera_picture(show_camera); }
    static void fill_camera(uint8_t colour);
    static TileMarks camera_marks();
    static void unmark_all();
    // The display's colours, 256 x (red, green, blue), 6 bits each.
    static std::vector<uint8_t> display_colours();
    static std::vector<uint8_t> display_pixels();
    // The 6-bit colour a palette entry shows as.
    static std::array<uint8_t, 3> shown(const PaletteEntry& e) {
        return {uint8_t(e.red >> 10), uint8_t(e.green >> 10), uint8_t(e.blue >> 10)};
    }

    // The kit's modelling and joint transforms of a shape.
    static const machine::kit3d::Mat& modelling_of(Shape shape);
    static const machine::kit3d::Mat& joint_of(Shape shape);

    // Puts the pointer where the shapes' mouse handler reads it, no buttons held.
    static void point_at(int x, int y);

    std::vector<uint8_t> backgrounds_[4];
    std::vector<uint8_t> backdrops_[6];

private:
    std::filesystem::path scratch_;
    std::filesystem::path previous_directory_;
    int files_written_ = 0;
};

// Palette tags: which palette a shown colour came from.
constexpr int working_tag = 1;
constexpr int floor_a_tag = 2;
constexpr int floor_b_tag = 3;
constexpr int floor_c_tag = 4;
constexpr int render_tag = 5;
constexpr int show_tag_base = 8;  // show_palettes[c] carries show_tag_base + c
