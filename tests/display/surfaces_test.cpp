// The camera, the world scene and the off-screen ports as start-up leaves them, and the
// failures that end start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "../assets/pcx_writer.h"
#include "assets/assets.h"
#include "display/surfaces.h"
#include "dos/clock.h"
#include "dos/rtl_state.h"
#include "kit3d/kit_state.h"
#include "settings/settings.h"
#include "temp_folder.h"

namespace {

// Each test starts the emulated machine afresh with restart, runs one or more set-up steps and
// reads the resulting globals and kit objects. Settings are loaded first, so a fault named in them
// is in force when the step runs. The failure tests take the same path, but run the step in a
// child process, because it ends the program.
void restart(const std::string& environment = "") {
    std::string error;
    ASSERT_TRUE(machine::load_settings_from(environment, &error)) << error;
    machine::clock::start(true);
    machine::rtl::reset();
    ASSERT_EQ(open_2d_kit(320, 200, 8, 1), 0);
    open_3d_kit("DOS");
}

// The show's messages go to standard output; the death tests read standard error.
void with_output_on_stderr() { dup2(2, 1); }

// Compares the three colours and nothing else in the entry.
bool equal(const PaletteEntry& a, const PaletteEntry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

TEST(Camera, StandsEightUnitsBackWithItsViewAndTheKitsPalette) {
    restart();
    set_up_camera();
    ASSERT_NE(show_camera, Camera::none);
    const auto* camera = machine::kit3d::kit().cameras.get(static_cast<int32_t>(show_camera));
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->position.z, 8.0f);
    // 0.1, 0.2 and 0.15 have no exact binary form, so the result may be off by 1/65536, one step
    // of a number with 16 fraction bits.
    EXPECT_NEAR(camera->near_clip, 0.1f, 1.0f / 65536);
    // Half the view's size at distance 1: at 8 units the view is 2 * 8 * 0.2 = 3.2 wide and 2 * 8
    // * 0.15 = 2.4 high.
    EXPECT_NEAR(camera->half_width, 0.2f, 1.0f / 65536);
    EXPECT_NEAR(camera->half_height, 0.15f, 1.0f / 65536);
    EXPECT_EQ(camera->viewport_width, 320);
    EXPECT_EQ(camera->viewport_height, 200);
    EXPECT_EQ(camera->background, 0);
    PaletteEntry shown[256];
    // Read after set_up_camera, so that render_palette is compared with the palette the camera
    // set-up leaves in force.
    read_palette_range(0, 255, shown);
    for (int c = 0; c < 256; ++c) EXPECT_TRUE(equal(render_palette[c], shown[c])) << c;
}

TEST(WorldScene, HoldsTheLightAndTheRings) {
    restart();
    // The light and the first shape must exist before build_world_scene, since the scene is
    // expected to hold their handles.
    scene_light = create_point_light(0, 0, 0, fixed_one);
    // An empty shape will do, because the test compares handles and not geometry.
    shape_table[0] = Shape{
        static_cast<int32_t>(machine::kit3d::kit().shapes.add(std::make_unique<machine::kit3d::ShapeData>()))};
    build_world_scene();
    const auto* scene = machine::kit3d::kit().scenes.get(static_cast<int32_t>(world_scene));
    ASSERT_NE(scene, nullptr);
    // Comparing whole lists also catches a second light or a handle added twice.
    EXPECT_EQ(scene->lights, std::vector<int32_t>{static_cast<int32_t>(scene_light)});
    EXPECT_EQ(scene->shapes, std::vector<int32_t>{static_cast<int32_t>(shape_table[0])});
}

TEST(OffscreenSurfaces, ThreePortsWithTheirSizesAndPens) {
    {
        // The picture is written and read under a bare file name, so the temporary folder has to
        // be current until set-up has finished. The checks below the block need nothing but
        // memory.
        TempFolder folder("mode13-surfaces", TempFolder::enter);
        PcxPicture pan_picture;
        pan_picture.width = 520;
        pan_picture.height = 400;
        // A single colour, unlike the 0 of a cleared bitmap, shows that the file's pixels reached
        // pan_bitmap.
        pan_picture.colour = 9;
        write_bytes("dl_back.pcx", pcx_bytes(pan_picture));
        restart();
        set_up_offscreen_surfaces();
    }

    // Set-up opens two further ports but must leave the screen's port current, or later drawing
    // would go off-screen.
    EXPECT_EQ(current_port(), screen_port);
    EXPECT_EQ(port_bitmap(screen_port), screen_bitmap);
    EXPECT_EQ(screen_rect.x1, 320);
    EXPECT_EQ(screen_rect.y1, 200);
    EXPECT_EQ(screen_port->pen_colour, 1);

    ASSERT_NE(offscreen_port, nullptr);
    EXPECT_EQ(offscreen_port->bitmap, offscreen_bitmap);
    EXPECT_EQ(offscreen_bitmap->width, 320);
    EXPECT_EQ(offscreen_bitmap->height, 200);
    EXPECT_EQ(offscreen_bitmap->bits_per_pixel, screen_bitmap->bits_per_pixel);
    EXPECT_EQ(offscreen_port->pen_width, 1);
    EXPECT_EQ(offscreen_port->pen_height, 10);
    EXPECT_EQ(offscreen_port->pen_colour, 255);
    EXPECT_EQ(offscreen_port->clip_rect.x1, 320);

    ASSERT_NE(pan_port, nullptr);
    EXPECT_EQ(pan_port->bitmap, pan_bitmap);
    EXPECT_EQ(pan_bitmap->width, 520);
    EXPECT_EQ(pan_bitmap->height, 400);
    EXPECT_EQ(pan_port->port_rect.x1, 520);
    EXPECT_EQ(pan_port->port_rect.y1, 400);
    EXPECT_EQ(pan_port->pen_colour, 0);
    ASSERT_NE(pan_bitmap->pixels, nullptr);
    EXPECT_EQ(pan_bitmap->pixels[0], 9);
    // The bottom right pixel, 520 by 400. Rows are stepped by pitch, which need not equal the
    // width.
    EXPECT_EQ(pan_bitmap->pixels[399 * pan_bitmap->pitch + 519], 9);
    ASSERT_NE(offscreen_bitmap->pixels, nullptr);
    EXPECT_EQ(offscreen_bitmap->pixels[199 * offscreen_bitmap->pitch + 319], 0);
}

// One row per failure: the fault to switch on, the step that meets it, and the message and exit
// code expected from that step.
struct StartUpFailure {
    const char* fault;
    void (*step)();
    const char* message;
    int exit_code;
};

class DisplayFailure : public ::testing::TestWithParam<StartUpFailure> {};

TEST_P(DisplayFailure, EndsStartUpWithItsMessage) {
    const StartUpFailure& c = GetParam();
    restart(std::string("MODE13_FAULT=") + c.fault + "\n");
    // The step runs in a child process, so neither its exit nor the redirected output touches the
    // test program. The message is matched as a regular expression against the child's standard
    // error.
    EXPECT_EXIT(
        {
            with_output_on_stderr();
            c.step();
        },
        ::testing::ExitedWithCode(c.exit_code), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DisplayFailure,
    ::testing::Values(StartUpFailure{"camera", set_up_camera, "CreateCamera failed!\n", 255},
                      StartUpFailure{"spline", create_flight_spline, "Create spline failed", 255},
                      StartUpFailure{"offscreen-records", set_up_offscreen_surfaces,
                                     "ERROR: Unable to malloc offscreen structures\n", 1},
                      StartUpFailure{"offscreen1", set_up_offscreen_surfaces,
                                     "ERROR: Unable to launch offscreen1 memory bitmap system\n", 1},
                      StartUpFailure{"offscreen2", set_up_offscreen_surfaces,
                                     "ERROR: Unable to launch offscreen2 memory bitmap system\n", 1}),
    [](const auto& info) {
        std::string name = info.param.fault;
        // Test names may not hold a hyphen, so "offscreen-records" becomes "offscreen_records".
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });
