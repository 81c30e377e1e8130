// Shared set-up of the 3D kit tests: a fresh kit and display for every case, a scratch
// working directory for files, and small helpers to build shapes and textures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "kit3d/colour_map.h"
#include "kit3d/raster.h"
#include "kit3d/kit_state.h"
#include "platform/kit3d.h"

class Kit3dTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the scratch working directory.
    void write_file(const std::string& name, const std::string& content);
    // A shape from script text written to a file of that name and read back.
    Shape shape_from_script(const std::string& script, const std::string& name = "shape.rwx");

    std::filesystem::path scratch_;
    std::filesystem::path previous_directory_;
};


// FixedReal of a real, as the show hands reals to the kit.
inline FixedReal fx(double v) { return FixedReal(v * 65536.0); }
inline double real(FixedReal v) { return v / 65536.0; }

// The colour map with its spare rows, inside rows of a colour it never gives (255), so that a
// level that strays past the spare rows shows in the picture.
struct GuardedColourMap {
    static constexpr int guard_rows = 64;
    std::vector<uint8_t> rows = std::vector<uint8_t>(size_t(guard_rows * 2 + machine::kit3d::light_levels + 2) * 256,
                                                     255);
    GuardedColourMap() {
        using machine::kit3d::colour_map;
        std::copy(colour_map() - 256, colour_map() + (machine::kit3d::light_levels + 1) * 256,
                  rows.begin() + guard_rows * 256);
    }
    const uint8_t* map() const { return rows.data() + (guard_rows + 1) * 256; }
};

// A 320 x 200 picture and depth buffer for the rasterizer, with a viewport inside the picture,
// drawn through the given colour map and, when asked, keeping the rectangle of depths touched.
struct RasterBuffers {
    std::vector<uint8_t> picture = std::vector<uint8_t>(320 * 200, 0);
    std::vector<float> depth = std::vector<float>(320 * 200, 0.0f);
    int touched[4] = {320, 200, 0, 0};
    machine::kit3d::RasterTarget target(const uint8_t* map = machine::kit3d::colour_map(), bool keep_touched = false) {
        machine::kit3d::RasterTarget t;
        t.picture = picture.data();
        t.pitch = 320;
        t.depth = depth.data();
        t.depth_pitch = 320;
        t.clip_x0 = 7, t.clip_y0 = 5, t.clip_x1 = 301, t.clip_y1 = 190;
        t.colour_map = map;
        t.touched = keep_touched ? touched : nullptr;
        return t;
    }
};

// A camera as the show sets one up: a 320 x 200 picture, near clip 0.1, view window 0.2 x 0.15,
// the viewport the whole picture, a black background; at the origin looking along -z.
inline Camera show_like_camera() {
    Camera camera = create_camera(320, 200);
    set_camera_near_clip(camera, fx(0.1));
    set_camera_viewport(camera, 0, 0, 320, 200);
    set_camera_view_window(camera, fx(0.2), fx(0.15));
    set_camera_background_colour(camera, 0, 0, 0);
    return camera;
}

// The camera's picture after one frame of the scene drawn over colour 0.
inline const uint8_t* render_over_black(Camera camera, Scene scene) {
    uint8_t* picture = get_camera_picture(camera);
    std::fill(picture, picture + 200 * camera_picture_pitch, uint8_t(0));
    begin_camera_update(camera);
    render_scene(scene);
    end_camera_update(camera);
    return picture;
}
