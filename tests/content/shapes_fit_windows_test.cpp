// Every generated shape stays inside the background window its scene restores: rendered by the
// 3D kit through the show's camera, at the distance of its phases, turned every way (the rings
// with each inner ring turned further about x, the morph shape along its morph), it draws no
// pixel outside the window. A pixel drawn there would never be restored and leave a trail.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

#include "content_test_support.h"
#include "platform/kit3d.h"

using namespace content_test;

namespace {

constexpr int picture_width = 320;
constexpr int picture_rows = 200;
// Rendered shapes use colours 0 to 209 only, so this one is never drawn over.
constexpr uint8_t background = 255;

FixedReal fixed(double v) { return FixedReal(v * 65536.0); }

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
double arrival_z() {
    float depth = 160.0f;
    while (depth > 0.4f) depth = float(depth - depth * 0.125);
    return -FixedReal(depth * 65536.0) / 65536.0;
}

const Stage rings_approach{"shape approach (phases 14, 15)", 8.0, arrival_z(), {50, 15, 215, 170}};
const Stage texture_window{"animated texture (phase 17)", 14.0, arrival_z(), {60, 15, 200, 170}};
const Stage over_background{"shape over background (phases 19 to 25)", 9.0, 0.0, {50, 10, 220, 180}};

// What the drawing left outside the window, and the rectangle of everything drawn.
struct Coverage {
    long outside = 0;
    long drawn = 0;
    int x0 = picture_width, y0 = picture_rows, x1 = -1, y1 = -1;

    void add(const Coverage& other) {
        outside += other.outside;
        drawn += other.drawn;
        x0 = std::min(x0, other.x0), y0 = std::min(y0, other.y0);
        x1 = std::max(x1, other.x1), y1 = std::max(y1, other.y1);
    }
    std::string describe(const Window& w) const {
        std::ostringstream out;
        out << outside << " pixels outside the window; drawn over x " << x0 << ".." << x1 << ", y " << y0 << ".." << y1
            << "; the window is x " << w.x << ".." << w.x + w.width - 1 << ", y " << w.y << ".." << w.y + w.rows - 1;
        return out.str();
    }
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

class ShapesFitWindows : public KitInGeneratedFolder {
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
        camera_ = create_camera(picture_width, picture_rows);
        ASSERT_NE(camera_, Camera::none);
        set_camera_near_clip(camera_, fixed(0.1));
        set_camera_viewport(camera_, 0, 0, picture_width, picture_rows);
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

    // One frame over a plain background: what the shape drew, inside and outside the window.
    Coverage render(const Window& window) {
        uint8_t* picture = get_camera_picture(camera_);
        std::fill(picture, picture + picture_rows * camera_picture_pitch, background);
        begin_camera_update(camera_);
        render_scene(scene_);
        end_camera_update(camera_);
        Coverage c;
        for (int y = 0; y < picture_rows; ++y)
            for (int x = 0; x < picture_width; ++x) {
                if (picture[y * camera_picture_pitch + x] == background) continue;
                ++c.drawn;
                if (!window.holds(x, y)) ++c.outside;
                c.x0 = std::min(c.x0, x), c.y0 = std::min(c.y0, y);
                c.x1 = std::max(c.x1, x), c.y1 = std::max(c.y1, y);
            }
        return c;
    }

    Camera camera_ = Camera::none;
    Scene scene_ = Scene::none;
    Matrix turn_ = Matrix::none;
};

constexpr int turns_per_shape = 480;

struct RigidShape {
    const char* file;
    const Stage* stage;
};

TEST_F(ShapesFitWindows, EachRigidShapeTurnedEveryWay) {
    const RigidShape shapes[] = {
        {"facet6.rwx", &texture_window},    {"hexlog1.rwx", &over_background},  {"hexlog2.rwx", &over_background},
        {"hexlog3.rwx", &over_background},  {"spikball.rwx", &over_background}, {"ravspik1.rwx", &over_background},
        {"ravspik2.rwx", &over_background},
    };
    for (const RigidShape& s : shapes) {
        SCOPED_TRACE(std::string(s.file) + " in " + s.stage->scene);
        set_up_camera(*s.stage);
        Shape shape = place(s.file, *s.stage);
        Turns turns(7);
        Coverage all;
        for (int i = 0; i < turns_per_shape; ++i) {
            turn_joint(shape, turns);
            all.add(render(s.stage->window));
        }
        EXPECT_GT(all.drawn, 0);
        EXPECT_EQ(all.outside, 0) << all.describe(s.stage->window);
        destroy_shape(shape);
        destroy_camera(camera_);
    }
}

// With the cascade each ring turns about x on top of its parent's turn, so every ring of the
// chain takes an orientation of its own.
TEST_F(ShapesFitWindows, TheRingsWithEachInnerRingTurnedFurther) {
    set_up_camera(rings_approach);
    Shape rings = place("5rings.rwx", rings_approach);
    std::vector<Shape> inner;
    for (Shape ring = first_child_shape(rings); ring != Shape::none; ring = first_child_shape(ring))
        inner.push_back(ring);
    ASSERT_EQ(inner.size(), 4u);
    Turns turns(11);
    Coverage all;
    for (int i = 0; i < turns_per_shape; ++i) {
        turn_joint(rings, turns);
        for (Shape ring : inner) {
            rotate_matrix(turn_, fixed_one, 0, 0, fixed(turns.degrees()), combine_replace);
            transform_shape_joint(ring, turn_, combine_replace);
        }
        all.add(render(rings_approach.window));
    }
    EXPECT_GT(all.drawn, 0);
    EXPECT_EQ(all.outside, 0) << all.describe(rings_approach.window);
}

// The morph adds a tenth of the way from one form to the next per frame, in 16.16 steps
// truncated towards zero; its first leg takes nine steps, so from then on the shape runs one
// step short of each form, and the truncated steps drift a little every cycle. Phases 21 to
// 23 morph for about 2900 frames, nearly a hundred cycles: the first cycle from load and the
// hundredth, every position turned many ways.
TEST_F(ShapesFitWindows, TheMorphShapeAlongItsMorph) {
    const char* forms[3] = {"s8b.rwx", "s8c.rwx", "s8.rwx"};
    std::vector<std::vector<std::array<FixedReal, 3>>> form_positions;
    for (const char* name : forms) {
        Shape form = read_shape(name);
        ASSERT_NE(form, Shape::none) << name;
        std::vector<std::array<FixedReal, 3>> positions(size_t(shape_vertex_count(form)));
        for (size_t v = 0; v < positions.size(); ++v) get_vertex_position(form, int(v) + 1, positions[v].data());
        form_positions.push_back(positions);
        destroy_shape(form);
    }
    const size_t n = form_positions[0].size();
    ASSERT_GT(n, 0u);
    ASSERT_EQ(form_positions[1].size(), n);
    ASSERT_EQ(form_positions[2].size(), n);

    set_up_camera(over_background);
    Shape shape = place(forms[0], over_background);
    std::vector<int32_t> numbers(n);
    for (size_t v = 0; v < n; ++v) numbers[v] = int32_t(v) + 1;
    std::vector<std::array<FixedReal, 3>> now = form_positions[0];
    auto step = [&](int leg) {
        const auto& from = form_positions[size_t(leg)];
        const auto& to = form_positions[size_t((leg + 1) % 3)];
        for (size_t v = 0; v < n; ++v)
            for (int c = 0; c < 3; ++c) now[v][c] += FixedReal((int64_t(to[v][c]) - from[v][c]) / 10);
    };
    constexpr int cycles = 100;
    std::vector<int> legs(9, 0);
    for (int cycle = 0; cycle < cycles; ++cycle)
        for (int leg : {1, 2, 0}) legs.insert(legs.end(), 10, leg);
    const size_t cycle_steps = 30;

    Turns turns(13);
    Coverage all;
    for (size_t position = 0; position <= legs.size(); ++position) {
        if (position > 0) step(legs[position - 1]);
        if (position > 9 + cycle_steps && position + cycle_steps < legs.size()) continue;
        set_vertex_positions(shape, int(n), numbers.data(), reinterpret_cast<const FixedReal(*)[3]>(now.data()));
        for (int i = 0; i < turns_per_shape / 4; ++i) {
            turn_joint(shape, turns);
            all.add(render(over_background.window));
        }
    }
    EXPECT_GT(all.drawn, 0);
    EXPECT_EQ(all.outside, 0) << all.describe(over_background.window);
}

}  // namespace
