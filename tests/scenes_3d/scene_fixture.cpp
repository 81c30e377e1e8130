/*
 * Brings up a fresh machine, drawing kits and show state before a 3D scene test and takes them
 * down again afterwards. SetUp works from the bottom up: settings and machine, scratch folder, 2D
 * kit, 3D kit, show variables, camera and world scene, then pictures and palettes; TearDown goes
 * back the other way. The scenes read their input from show-wide globals, which SetUp points at
 * buffers the fixture owns. The shape and texture helpers write files under relative names, so
 * they need the current directory that SetUp chose. The remaining helpers set the show time or
 * read back what a frame left in the camera picture, kit and display.
 */
#include "scene_fixture.h"

#include "bmp_writer.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "assets/assets.h"
#include "devices/display.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "palette_engine_state.h"
#include "dos/clock.h"
#include "dos/console.h"
#include "dos/rtl_state.h"
#include "machine.h"
#include "platform/rtl.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "settings/settings.h"
#include "show/frame_input.h"
#include "show/show_state.h"
#include "temp_folder.h"

using machine::kit3d::kit;

namespace {

// Every show-wide value the 3D scenes, their motion and the palette engine read, as the
// program has them at load.
void reset_show_state() {
    show_start_ticks = now_ticks = 0;
    quit_requested = phase_first_frame = effect_done = 0;
    palette_effect = palette_choice = 0;
    background_slot = shape_slot = 1;
    deform_active = approach_active = steer_sign = rings_cascade = wipe_mode = 0;
    palette_direct = palette_hits = palette_fade_on = 0;
    animation_backdrop = spline_flight = 0;

    reveal_count = wipe_count = 0;
    approach_depth = 160.0f;
    texture_approach_depth = 160.0f;
    flight_position = 0.0f;
    texture_frame = 9;
    texture_frame_falling = 1;
    backdrop_count = backdrop_frame = 0;
    zoom_depth = zoom_depth_second = 256.0f;

    morph_vertex_count = morph_step = morph_leg = 0;
    std::memset(morph_deltas, 0, sizeof morph_deltas);
    std::memset(morph_positions, 0, sizeof morph_positions);

    reset_palette_engine_state();

    last_key = 0;
    steer_speed_x = steer_speed_y = 0.0f;
    seed_pending = 0;  // the tests seed the generator themselves
    // Only the handles are forgotten; no shape or texture is destroyed here.
    for (Shape& s : shape_table) s = Shape::none;
    for (Texture& t : texture_table) t = Texture::none;
}

// A texture of the tests' own, in a palette of 256 distinct colours, one an index.
std::string bmp8(int width, int height, const std::vector<uint8_t>& indices_top_down) {
    std::vector<std::array<uint8_t, 3>> palette(256);
    // Red wraps at 256 and may repeat, but blue is the index itself, so no two entries match:
    // entry 40 is (24, 215, 40).
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i)};
    return make_bmp8(width, height, indices_top_down, palette);
}

}  // namespace

TileMarks no_tiles() { return TileMarks{}; }

TileMarks all_tiles() {
    TileMarks marks{};
    for (auto& row : marks) row.fill(true);
    return marks;
}

// Turns the clipped rectangle into an inclusive range of 32-pixel tiles. For (50, 10, 220, 180)
// the far edges are x 270 and y 190, which gives columns 1..8 and rows 0..5.
TileMarks tiles_touched(int x, int y, int width, int rows) {
    TileMarks marks{};
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, picture_width), y1 = std::min(y + rows, picture_rows);
    // Needed because division truncates toward zero: a rectangle ending at y1 = 0 would give -1 /
    // 32 = 0 and mark tile row 0.
    if (width <= 0 || rows <= 0 || x1 <= x0 || y1 <= y0) return marks;
    for (int r = y0 / 32; r <= (y1 - 1) / 32; ++r)
        for (int c = x0 / 32; c <= (x1 - 1) / 32; ++c) marks[r][c] = true;
    return marks;
}

std::string square_script(float cx, float cy, float h) {
    std::ostringstream s;
    s << "clumpbegin\n";
    s << "vertex " << cx - h << " " << cy - h << " 0\n";
    s << "vertex " << cx + h << " " << cy - h << " 0\n";
    s << "vertex " << cx + h << " " << cy + h << " 0\n";
    s << "vertex " << cx - h << " " << cy + h << " 0\n";
    // Scripts number vertices from 1 in the order written; the second quad names the same corners
    // backwards.
    s << "quad 1 2 3 4\nquad 4 3 2 1\nclumpend\n";
    return s.str();
}

std::string unseen_square_script() { return square_script(50.0f, 0.0f, 0.1f); }

// The vertices share y and z, so the triangle has no area. It names vertices 1 to 3, so count must
// be at least 3.
std::string line_of_vertices_script(int count, float x_step, float y) {
    std::ostringstream s;
    s << "clumpbegin\n";
    for (int v = 0; v < count; ++v) s << "vertex " << 50.0f + v * x_step << " " << y << " 0\n";
    s << "triangle 1 2 3\nclumpend\n";
    return s.str();
}

void Scene3dTest::SetUp() {
    std::string error;
    ASSERT_TRUE(machine::load_settings_from("MODE13_VIDEO=headless\nMODE13_CLOCK=virtual\nMODE13_SOUND=off\n", &error))
        << error;
    ASSERT_TRUE(machine::start_machine(&error)) << error;
    machine::rtl::reset();

    previous_directory_ = std::filesystem::current_path();
    // The folder is named after the running test, and the old directory is saved first so that
    // TearDown can return to it.
    scratch_ = fresh_scratch_folder(std::string("scenes3d-") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::current_path(scratch_);

    set_kit_memory_operations(heap_allocate, heap_release);
    ASSERT_EQ(open_2d_kit(320, 200, 8, 1), 0);
    set_graphics_mode();
    open_pointer_device({PointerKind::dos_driver, 0, 0});
    set_pointer_tracking(true);
    // The centre of the picture, where both steering speeds come out as 0.
    point_at(160, 100);
    close_3d_kit();
    open_3d_kit("DOS");

    reset_show_state();
    scene_light = create_point_light(5 * fixed_one, 10 * fixed_one, 10 * fixed_one, fixed_one);
    const FixedReal path[4][3] = {{0, 0, 0},
                                  {-fixed_one, 2 * fixed_one, -4 * fixed_one},
                                  {-2 * fixed_one, -fixed_one, fixed_one},
                                  {2 * fixed_one, 2 * fixed_one, 3 * fixed_one}};
    flight_spline = create_spline(spline_closed, 4, path);
    steer_matrix = create_matrix();
    placement_matrix = create_matrix();
    set_up_camera();
    build_world_scene();
    // Points at show_camera's own pixels, so it has to follow the camera's set-up and is nulled
    // before the kit closes.
    camera_raster = get_camera_picture(show_camera);

    for (int slot = 0; slot < 4; ++slot) {
        backgrounds_[slot].assign(header_bytes + picture_pitch * picture_rows, 0);
        for (int r = 0; r < picture_rows; ++r)
            for (int c = 0; c < picture_pitch; ++c)
                backgrounds_[slot][header_bytes + r * picture_pitch + c] = background_pixel(slot, r, c);
        // A bare pointer into a vector the fixture owns; resizing that vector during a test would
        // leave the global dangling.
        background_images[slot] = backgrounds_[slot].data();
    }
    for (int k = 0; k < 6; ++k) {
        backdrops_[k].assign(header_bytes + picture_pitch * picture_rows, 0);
        for (int r = 0; r < picture_rows; ++r)
            for (int c = 0; c < picture_pitch; ++c)
                backdrops_[k][header_bytes + r * picture_pitch + c] = backdrop_pixel(k, c);
        texture_backdrops[k] = backdrops_[k].data();
    }
    for (int k = 0; k < 256; ++k) {
        working_palette[k] = tagged_entry(working_tag, k);
        floor_palette_a[k] = tagged_entry(floor_a_tag, k);
        floor_palette_b[k] = tagged_entry(floor_b_tag, k);
        floor_palette_c[k] = tagged_entry(floor_c_tag, k);
        render_palette[k] = tagged_entry(render_tag, k);
        // The six show palettes take tags 8 to 13, clear of tags 1 to 5 used above.
        for (int c = 0; c < 6; ++c) show_palettes[c][k] = tagged_entry(show_tag_base + c, k);
        output_palette[k] = {0, 0, 0};
    }
    // The display starts out black, so a colour read back later shows that a palette step wrote
    // it.
    write_palette_range(0, 255, output_palette);
}

void Scene3dTest::TearDown() {
    // The pictures die with the fixture object, so the globals must let go of them here.
    for (uint8_t*& p : background_images) p = nullptr;
    for (uint8_t*& p : texture_backdrops) p = nullptr;
    camera_raster = nullptr;
    close_3d_kit();
    close_2d_kit();
    machine::console::reset();
    machine::stop_machine();
    // Runs after the kit has closed, so no shape or texture handle outlives it into the next test.
    reset_show_state();
    // The scratch folder has to stop being the current directory before it is removed.
    std::filesystem::current_path(previous_directory_);
    std::filesystem::remove_all(scratch_);
}

// In slot 3, pixel (0, 0) is 151, its right neighbour 154 and the one below 158. The largest
// value, 199, stays under the sentinel's 238.
uint8_t Scene3dTest::background_pixel(int slot, int row, int column) {
    // 1..199, different in neighbouring rows and columns and from slot to slot.
    return uint8_t(1 + (row * 7 + column * 3 + slot * 50) % 199);
}

// Entry 200 with tag 5 shows as red 8, green 3 + 40 = 43, blue 5, and the index comes back as 3 *
// 64 + 8. Green reaches at most 59, so the shift by 10 fits 16 bits.
PaletteEntry Scene3dTest::tagged_entry(int tag, int k) {
    return {uint16_t((k & 63) << 10), uint16_t(((k >> 6) + 8 * (tag & 7)) << 10), uint16_t(tag << 10)};
}

Shape Scene3dTest::shape_from_script(const std::string& script) {
    std::string name = "shape" + std::to_string(files_written_++) + ".rwx";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(name, std::ios::binary) << script;
    Shape shape = read_shape(name.c_str());
    EXPECT_NE(shape, Shape::none) << script;
    return shape;
}

Texture Scene3dTest::texture_of_frames(int frames) {
    std::string name = "texture" + std::to_string(files_written_++) + ".bmp";
    std::vector<uint8_t> pixels(size_t(16) * frames);
    // A frame has 16 pixels of one index: frame 0 is 10, frame 1 is 30. From frame 13 on the value
    // wraps at 256.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 16 * 20 + 10);
    std::ofstream(name, std::ios::binary) << bmp8(4, 4 * frames, pixels);
    Texture texture = read_texture(name.c_str());
    EXPECT_EQ(texture_frame_count(texture), frames);
    return texture;
}

Texture Scene3dTest::texture_without_frames() {
    auto data = std::make_unique<machine::kit3d::TextureData>();
    data->width = data->height = 4;
    data->frame_count = 0;
    data->step = 1;
    // The kit's table takes ownership, and the number it returns becomes the handle.
    return Texture(kit().textures.add(std::move(data)));
}

// A tick is 10000 microseconds. From 25000 the clock moves to 30000, tick 3; from exactly 30000 it
// still moves on, to 40000.
uint32_t Scene3dTest::settle_clock() {
    machine::clock::wait_until_us((machine::clock::now_us() / 10000 + 1) * 10000);
    return uint32_t(machine::clock::now_us() / 10000);
}

// The subtraction is unsigned: at tick 3 with t = 17646 it wraps below 0, and the frame's own
// subtraction wraps back to 17646. The frame must follow before the tick ends.
void Scene3dTest::next_frame_at_show_time(uint32_t t) { show_start_ticks = settle_clock() - t; }

void Scene3dTest::fill_camera(uint8_t colour) { std::memset(camera(), colour, machine::kit3d::picture_bytes); }

TileMarks Scene3dTest::camera_marks() {
    const auto* c = kit().cameras.get(int32_t(show_camera));
    TileMarks marks{};
    for (int r = 0; r < machine::kit3d::tile_rows; ++r)
        for (int col = 0; col < machine::kit3d::tile_columns; ++col) marks[r][col] = c->marked[r][col];
    return marks;
}

void Scene3dTest::unmark_all() { unmark_camera_area(show_camera, 0, 0, picture_width, picture_rows); }

std::vector<uint8_t> Scene3dTest::display_colours() {
    std::vector<uint8_t> rgb(256 * 3);
    machine::display::read_dac(0, 256, rgb.data());
    return rgb;
}

// A copy, so later frames leave it alone. Its rows are 320 bytes apart, unlike the camera
// picture's 324.
std::vector<uint8_t> Scene3dTest::display_pixels() {
    const uint8_t* memory = machine::display::memory();
    return std::vector<uint8_t>(memory, memory + machine::display::width * machine::display::height);
}

// Refers to the kit's live matrix, so it follows later frames and must not be used once the shape
// is destroyed.
const machine::kit3d::Mat& Scene3dTest::modelling_of(Shape shape) {
    return kit().shapes.get(int32_t(shape))->modelling;
}

const machine::kit3d::Mat& Scene3dTest::joint_of(Shape shape) { return kit().shapes.get(int32_t(shape))->joint; }

void Scene3dTest::point_at(int x, int y) { move_pointer(x, y); }
