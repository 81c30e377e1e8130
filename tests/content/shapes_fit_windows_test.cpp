// Every generated shape stays inside the background window its scene restores: rendered by the
// 3D kit through the show's camera, at the distance of its phases, turned every way (the rings
// with each inner ring turned further about x, the morph shape along its morph), it draws no
// pixel outside the window. A pixel drawn there would never be restored and leave a trail.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

#include "shape_stages.h"

using namespace content_test;

namespace {

// What the drawing left outside the window, and the rectangle of everything drawn.
struct Coverage {
    long outside = 0;
    long drawn = 0;
    int x0 = stage_width, y0 = stage_rows, x1 = -1, y1 = -1;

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

class ShapesFitWindows : public ShapeStageTest {
protected:
    // One frame over a plain background: what the shape drew, inside and outside the window.
    Coverage render(const Window& window) {
        const uint8_t* picture = ShapeStageTest::render();
        Coverage c;
        for (int y = 0; y < stage_rows; ++y)
            for (int x = 0; x < stage_width; ++x) {
                if (picture[y * camera_picture_pitch + x] == undrawn) continue;
                ++c.drawn;
                if (!window.holds(x, y)) ++c.outside;
                c.x0 = std::min(c.x0, x), c.y0 = std::min(c.y0, y);
                c.x1 = std::max(c.x1, x), c.y1 = std::max(c.y1, y);
            }
        return c;
    }
};

constexpr int turns_per_shape = 480;

TEST_F(ShapesFitWindows, EachRigidShapeTurnedEveryWay) {
    const ShapeOnStage shapes[] = {
        {"facet6.rwx", &texture_window},    {"hexlog1.rwx", &over_background},  {"hexlog2.rwx", &over_background},
        {"hexlog3.rwx", &over_background},  {"spikball.rwx", &over_background}, {"ravspik1.rwx", &over_background},
        {"ravspik2.rwx", &over_background},
    };
    for (const ShapeOnStage& s : shapes) {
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
