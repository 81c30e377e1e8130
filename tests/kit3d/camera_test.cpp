// The camera: projection through the view window, its picture, relative moves, and the tile
// rules of mark, unmark, clear and show.
#include <cstring>

#include "devices/display.h"
#include "kit3d/kit_palette.h"
#include "kit3d_fixture.h"
#include "settings/settings.h"

using machine::kit3d::kit;

namespace {

bool marked(Camera camera, int row, int column) { return kit().cameras.get(int32_t(camera))->marked[row][column]; }

int marked_count(Camera camera) {
    int n = 0;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 10; ++c) n += marked(camera, r, c);
    return n;
}

}  // namespace

using CameraTest = Kit3dTest;

TEST_F(CameraTest, PictureHoldsTwoHundredFullRows) {
    Camera camera = show_like_camera();
    uint8_t* picture = get_camera_picture(camera);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(kit().cameras.get(int32_t(camera))->picture.size(), size_t(200 * camera_picture_pitch));
    std::memset(picture, 7, 200 * camera_picture_pitch);  // the loader copies this much in one block
    EXPECT_EQ(get_camera_picture(Camera::none), nullptr);
}

TEST_F(CameraTest, VertexProjectsToThePixelTheViewWindowGives) {
    open_3d_kit("DOS");
    Camera camera = show_like_camera();
    move_camera(camera, 0, 0, fx(-8.0));  // now at z = +8, looking along -z
    // A single vertex drawn as a point at camera distance d, off the axis by (x, y): the
    // view window maps x / d = 0.2 to the right edge and y / d = 0.15 to the top.
    struct Case {
        double x, y, z;
    } cases[] = {{0.53, 0.31, -2}, {-1.3, -0.9, -10}, {0.052, -0.02, 7}};
    for (const Case& c : cases) {
        double d = 8 - c.z;
        char script[256];
        std::snprintf(script, sizeof script,
                      "clumpbegin\nsurface 1 0 0\ncolor 1 1 1\ngeometrysampling pointcloud\n"
                      "vertex %f %f %f\ntriangle 1 1 1\nclumpend\n",
                      c.x, c.y, c.z);
        Shape shape = shape_from_script(script);
        Scene scene = create_scene();
        add_shape_to_scene(scene, shape);
        const uint8_t* picture = render_over_black(camera, scene);
        int want_x = int(160 + c.x / d / 0.2 * 160), want_y = int(100 - c.y / d / 0.15 * 100);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        int found = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (picture[y * camera_picture_pitch + x]) {
                    ++found;
                    EXPECT_EQ(x, want_x);
                    EXPECT_EQ(y, want_y);
                }
        EXPECT_EQ(found, 1);
        destroy_scene(scene);
        destroy_shape(shape);
    }
}

TEST_F(CameraTest, MarkTakesEveryTouchedTileAndClipsToThePicture) {
    Camera camera = show_like_camera();
    mark_camera_area(camera, 31, 31, 2, 2);  // touches four tiles at one corner
    EXPECT_TRUE(marked(camera, 0, 0) && marked(camera, 0, 1) && marked(camera, 1, 0) && marked(camera, 1, 1));
    EXPECT_EQ(marked_count(camera), 4);
    unmark_camera_area(camera, 0, 0, 320, 200);
    EXPECT_EQ(marked_count(camera), 0);
    // A wipe window that starts left of the picture and one past its bottom right corner.
    mark_camera_area(camera, -18, 40, 30, 10);
    EXPECT_TRUE(marked(camera, 1, 0));
    EXPECT_EQ(marked_count(camera), 1);
    mark_camera_area(camera, 300, 190, 500, 500);  // the last column, rows 190..199
    EXPECT_TRUE(marked(camera, 5, 9) && marked(camera, 6, 9));
    EXPECT_EQ(marked_count(camera), 3);
    mark_camera_area(camera, -100, -100, 50, 50);  // wholly outside
    mark_camera_area(camera, 10, 10, 0, 5);        // empty
    EXPECT_EQ(marked_count(camera), 3);
}

TEST_F(CameraTest, UnmarkTakesOnlyTilesWhollyInside) {
    Camera camera = show_like_camera();
    mark_camera_area(camera, 0, 0, 320, 200);
    unmark_camera_area(camera, 16, 0, 64, 32);  // holds tile (0, 1) wholly, halves of 0 and 2
    EXPECT_FALSE(marked(camera, 0, 1));
    EXPECT_TRUE(marked(camera, 0, 0));
    EXPECT_TRUE(marked(camera, 0, 2));
    EXPECT_EQ(marked_count(camera), 69);
    unmark_camera_area(camera, 0, 192, 320, 8);  // the bottom tiles are 8 rows tall
    EXPECT_EQ(marked_count(camera), 59);
}

TEST_F(CameraTest, ShowCopiesMarkedAndClearedTilesAndKeepsMarks) {
    Camera camera = show_like_camera();
    uint8_t* picture = get_camera_picture(camera);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 324; ++x) picture[y * camera_picture_pitch + x] = uint8_t(1 + (x + y) % 200);
    uint8_t* screen = machine::display::memory();
    std::memset(screen, 250, 320 * 200);
    auto on_screen = [&](int x, int y) { return screen[y * 320 + x]; };
    auto in_picture = [&](int x, int y) { return picture[y * camera_picture_pitch + x]; };

    mark_camera_area(camera, 40, 40, 10, 10);  // tile (1, 1)
    uint64_t frames = machine::display::presented_frames();
    show_camera_picture(camera);
    EXPECT_GT(machine::display::presented_frames(), frames);
    EXPECT_EQ(on_screen(32, 32), in_picture(32, 32));
    EXPECT_EQ(on_screen(63, 63), in_picture(63, 63));
    EXPECT_EQ(on_screen(64, 64), 250);
    EXPECT_EQ(on_screen(31, 40), 250);
    EXPECT_TRUE(marked(camera, 1, 1));  // marks stay

    // Clear: the marked tile takes the background and is unmarked, yet the next show still
    // brings it to the screen; the show after that does not.
    clear_camera_picture(camera);
    EXPECT_FALSE(marked(camera, 1, 1));
    EXPECT_EQ(in_picture(40, 40), 0);
    EXPECT_EQ(in_picture(64, 40), uint8_t(1 + 104 % 200));
    std::memset(screen, 250, 320 * 200);
    show_camera_picture(camera);
    EXPECT_EQ(on_screen(40, 40), 0);
    std::memset(screen, 250, 320 * 200);
    show_camera_picture(camera);
    EXPECT_EQ(on_screen(40, 40), 250);
}

TEST_F(CameraTest, FaultMakesCreationFail) {
    std::string error;
    ASSERT_TRUE(machine::load_settings_from("MODE13_FAULT=camera", &error)) << error;
    EXPECT_EQ(create_camera(320, 200), Camera::none);
    ASSERT_TRUE(machine::load_settings_from("", &error));
    EXPECT_NE(create_camera(320, 200), Camera::none);
}

TEST_F(CameraTest, OpeningInstallsTheKitColoursOnly) {
    uint8_t before[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) before[i] = uint8_t((i * 7) % 64);
    machine::display::write_dac(0, 256, before);
    EXPECT_NE(open_3d_kit("DOS"), 1);
    uint8_t after[256 * 3];
    machine::display::read_dac(0, 256, after);
    EXPECT_EQ(after[0] | after[1] | after[2], 0);
    for (int i = 1; i <= 209; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(after[i * 3 + c], machine::kit3d::kit_palette()[i][c]) << i;
    for (int i = 210 * 3; i < 256 * 3; ++i) EXPECT_EQ(after[i], before[i]) << i / 3;
}
