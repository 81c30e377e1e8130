// The stages the show's scenes set their shapes on, for tests that render the generated
// shapes through the 3D kit as the show does: the show's camera at each scene's distance, the
// background window each scene restores, and turns spread evenly over every orientation.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "content_test_support.h"
#include "platform/kit3d.h"

namespace content_test {

constexpr int stage_width = 320;
constexpr int stage_rows = 200;
// Rendered shapes use colours 0 to 209 only, so this one is never drawn over.
constexpr uint8_t undrawn = 255;

inline FixedReal fixed(double v) { return FixedReal(v * 65536.0); }

struct Window {
    int x, y, width, rows;
    bool holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + rows; }
};

// Where a scene shows its shape: the camera's distance behind the origin, where the shape
// stands once it has flown in, and the window of the background picture the scene restores.
struct Stage {
    const char* scene;
    double camera_z;
    double shape_z;
    Window window;
};

// The approach scenes take an eighth of the distance left per frame from 160 and stop once
// it is at or below 0.4: the shape ends about 0.39 units beyond the origin.
inline double arrival_z() {
    float depth = 160.0f;
    while (depth > 0.4f) depth = float(depth - depth * 0.125);
    return -FixedReal(depth * 65536.0) / 65536.0;
}

inline const Stage rings_approach{"shape approach (phases 14, 15)", 8.0, arrival_z(), {50, 15, 215, 170}};
inline const Stage texture_window{"animated texture (phase 17)", 14.0, arrival_z(), {60, 15, 200, 170}};
inline const Stage over_background{"shape over background (phases 19 to 25)", 9.0, 0.0, {50, 10, 220, 180}};

// A shape file and the stage its scene shows it on.
struct ShapeOnStage {
    const char* file;
    const Stage* stage;
};

// Turns spread evenly over every orientation (uniform random rotations, from a fixed seed).
class Turns {
public:
    explicit Turns(uint32_t seed) : random_(seed) {}
    // Sets the matrix to the next turn.
    void next(Matrix matrix) {
        double u1 = unit(), u2 = unit(), u3 = unit();
        double x = std::sqrt(1 - u1) * std::sin(2 * M_PI * u2), y = std::sqrt(1 - u1) * std::cos(2 * M_PI * u2);
        double z = std::sqrt(u1) * std::sin(2 * M_PI * u3), w = std::sqrt(u1) * std::cos(2 * M_PI * u3);
        double axis = std::sqrt(x * x + y * y + z * z);
        if (axis < 1e-9) {
            set_matrix_identity(matrix);
            return;
        }
        double degrees = 2 * std::acos(std::clamp(w, -1.0, 1.0)) * 180 / M_PI;
        rotate_matrix(matrix, fixed(x / axis), fixed(y / axis), fixed(z / axis), fixed(degrees), combine_replace);
    }
    double degrees() { return unit() * 360; }

private:
    double unit() { return random_() / 4294967296.0; }
    std::mt19937 random_;
};

// The 3D kit open in the generated folder with a scene lit as the show lights it.
class ShapeStageTest : public KitInGeneratedFolder {
protected:
    void SetUp() override {
        KitInGeneratedFolder::SetUp();
        if (HasFatalFailure()) return;
        turn_ = create_matrix();
        scene_ = create_scene();
        add_light_to_scene(scene_, create_point_light(fixed(5), fixed(10), fixed(10), fixed(1)));
    }

    // The show's camera: a 320 x 200 picture, near clip 0.1, view window 0.2 x 0.15, moved
    // back along its own axes to the stage's distance.
    void set_up_camera(const Stage& stage) {
        camera_ = create_camera(stage_width, stage_rows);
        ASSERT_NE(camera_, Camera::none);
        set_camera_near_clip(camera_, fixed(0.1));
        set_camera_viewport(camera_, 0, 0, stage_width, stage_rows);
        set_camera_view_window(camera_, fixed(0.2), fixed(0.15));
        set_camera_background_colour(camera_, 0, 0, 0);
        move_camera(camera_, 0, 0, -fixed(stage.camera_z));
    }

    Shape place(const char* name, const Stage& stage) {
        Shape shape = read_shape(name);
        EXPECT_NE(shape, Shape::none) << name;
        translate_matrix(turn_, 0, 0, fixed(stage.shape_z), combine_replace);
        transform_shape(shape, turn_, combine_replace);
        add_shape_to_scene(scene_, shape);
        return shape;
    }

    void turn_joint(Shape shape, Turns& turns) {
        turns.next(turn_);
        transform_shape_joint(shape, turn_, combine_replace);
    }

    // One frame over a picture all of the colour `undrawn`; the camera picture it leaves.
    const uint8_t* render() {
        uint8_t* picture = get_camera_picture(camera_);
        std::fill(picture, picture + stage_rows * camera_picture_pitch, undrawn);
        begin_camera_update(camera_);
        render_scene(scene_);
        end_camera_update(camera_);
        return picture;
    }

    Camera camera_ = Camera::none;
    Scene scene_ = Scene::none;
    Matrix turn_ = Matrix::none;
};

}  // namespace content_test
