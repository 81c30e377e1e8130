// Every generated shape, rendered by the 3D kit through the show's camera at its scene's
// distance and turned every way over a picture of a colour no shape draws, leaves no pixel of
// that colour inside any of its triangles that faces the camera: no notch at the outline where
// a bent polygon was culled whole while one of its triangles still faced the camera. The morph
// shape is probed as read and halfway along each leg of its morph, as the kit is handed it.
//
// The triangles are worked out here on their own, in double precision, from the kit's vertex
// positions, the shape's transforms and the camera: each polygon is the fan of triangles from
// its first vertex, as the kit draws it, and each triangle faces the camera by itself.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kit3d/kit_state.h"
#include "shape_stages.h"

using namespace content_test;
using machine::kit3d::CameraData;
using machine::kit3d::kit;
using machine::kit3d::Mat;
using machine::kit3d::ShapeData;

namespace {

constexpr int turns_per_shape = 1000;
// How far inside each side of a triangle a pixel's centre must lie to count: the kit snaps
// vertices to 1/16 pixel, so a centre nearer a side than this may rightly fall to the
// triangle beyond it.
constexpr double side_margin = 0.125;

struct Point3 {
    double x, y, z;
};

Point3 minus(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 cross(Point3 a, Point3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Point3 times(const Mat& m, Point3 p) {
    return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
            m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
            m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// Uncovered pixels found inside the triangles that face the camera, with the first one.
struct Probe {
    long uncovered = 0;
    long tested = 0;  // pixel centres inside those triangles
    int first_x = -1, first_y = -1;

    void add(const Probe& other) {
        if (uncovered == 0 && other.uncovered > 0) first_x = other.first_x, first_y = other.first_y;
        uncovered += other.uncovered;
        tested += other.tested;
    }
    std::string describe() const {
        std::ostringstream out;
        out << uncovered << " of " << tested << " pixels inside front-facing triangles left undrawn";
        if (uncovered) out << ", the first at (" << first_x << ", " << first_y << ")";
        return out.str();
    }
};

class ShapesCover : public ShapeStageTest {
protected:
    // The picture after one frame, probed against the triangles of the shape and its children.
    Probe probe(Shape shape) {
        const uint8_t* picture = render();
        Probe p;
        probe_tree(int32_t(shape), picture, &p);
        return p;
    }

    void probe_tree(int32_t handle, const uint8_t* picture, Probe* p) {
        const ShapeData* shape = kit().shapes.get(handle);
        if (!shape) return;
        const CameraData& c = *kit().cameras.get(int32_t(camera_));
        const Mat world = machine::kit3d::world_transform(handle);
        const Point3 eye{c.position.x, c.position.y, c.position.z};
        const Point3 right{c.right.x, c.right.y, c.right.z}, up{c.up.x, c.up.y, c.up.z},
            back{c.back.x, c.back.y, c.back.z};
        std::vector<Point3> in_camera;
        for (const auto& v : shape->positions) {
            Point3 d = minus(times(world, {v.x, v.y, v.z}), eye);
            in_camera.push_back({dot(d, right), dot(d, up), dot(d, back)});
        }
        for (const auto& polygon : shape->polygons) {
            const int32_t* index = shape->indices.data() + polygon.first;
            for (int i = 1; i + 1 < polygon.count; ++i) {
                const Point3 a = in_camera[index[0]], b = in_camera[index[i]], t = in_camera[index[i + 1]];
                if (dot(cross(minus(b, a), minus(t, a)), a) >= 0) continue;  // faces away
                probe_triangle(c, {a, b, t}, picture, p);
            }
        }
        for (int32_t child : shape->children) probe_tree(child, picture, p);
    }

    static void probe_triangle(const CameraData& c, std::array<Point3, 3> corners, const uint8_t* picture, Probe* p) {
        double x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            const Point3& q = corners[size_t(k)];
            if (-q.z <= c.near_clip) return;  // the stages keep every shape in front of the near plane
            x[k] = c.viewport_x + c.viewport_width * 0.5 + q.x / -q.z * (c.viewport_width * 0.5 / c.half_width);
            y[k] = c.viewport_y + c.viewport_height * 0.5 - q.y / -q.z * (c.viewport_height * 0.5 / c.half_height);
        }
        const double area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        if (std::fabs(area) < 1e-9) return;
        // Each side as a line a * x + b * y + d: the distance of a point inside from it.
        double a[3], b[3], d[3];
        for (int k = 0; k < 3; ++k) {
            const int n = (k + 1) % 3;
            const double sx = x[n] - x[k], sy = y[n] - y[k], length = std::hypot(sx, sy) * (area > 0 ? 1 : -1);
            a[k] = -sy / length, b[k] = sx / length, d[k] = (sy * x[k] - sx * y[k]) / length;
        }
        const int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}))));
        const int x1 = std::min(stage_width - 1, int(std::ceil(std::max({x[0], x[1], x[2]}))));
        const int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}))));
        const int y1 = std::min(stage_rows - 1, int(std::ceil(std::max({y[0], y[1], y[2]}))));
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                const double cx = px + 0.5, cy = py + 0.5;
                if (a[0] * cx + b[0] * cy + d[0] < side_margin || a[1] * cx + b[1] * cy + d[1] < side_margin ||
                    a[2] * cx + b[2] * cy + d[2] < side_margin)
                    continue;
                ++p->tested;
                if (picture[py * camera_picture_pitch + px] != undrawn) continue;
                if (p->uncovered++ == 0) p->first_x = px, p->first_y = py;
            }
    }

    Probe probe_turned(Shape shape, uint32_t seed) {
        Turns turns(seed);
        Probe all;
        for (int i = 0; i < turns_per_shape; ++i) {
            turn_joint(shape, turns);
            all.add(probe(shape));
        }
        return all;
    }
};

TEST_F(ShapesCover, EveryShapeTurnedEveryWay) {
    const ShapeOnStage shapes[] = {
        {"5rings.rwx", &rings_approach},    {"s8b.rwx", &over_background},      {"s8c.rwx", &over_background},
        {"s8.rwx", &over_background},       {"spikball.rwx", &over_background}, {"ravspik1.rwx", &over_background},
        {"ravspik2.rwx", &over_background}, {"facet6.rwx", &texture_window},    {"hexlog1.rwx", &over_background},
        {"hexlog2.rwx", &over_background},  {"hexlog3.rwx", &over_background},
    };
    for (const ShapeOnStage& s : shapes) {
        SCOPED_TRACE(s.file);
        set_up_camera(*s.stage);
        Shape shape = place(s.file, *s.stage);
        const Probe all = probe_turned(shape, 17);
        EXPECT_GT(all.tested, 0);
        EXPECT_EQ(all.uncovered, 0) << all.describe();
        destroy_shape(shape);
        destroy_camera(camera_);
    }
}

TEST_F(ShapesCover, TheMorphShapeHalfwayAlongEachLeg) {
    const char* forms[3] = {"s8b.rwx", "s8c.rwx", "s8.rwx"};
    std::vector<std::vector<std::array<FixedReal, 3>>> positions;
    for (const char* name : forms) {
        Shape form = read_shape(name);
        ASSERT_NE(form, Shape::none) << name;
        positions.emplace_back(size_t(shape_vertex_count(form)));
        for (size_t v = 0; v < positions.back().size(); ++v)
            get_vertex_position(form, int(v) + 1, positions.back()[v].data());
        destroy_shape(form);
    }
    const size_t n = positions[0].size();
    ASSERT_EQ(positions[1].size(), n);
    ASSERT_EQ(positions[2].size(), n);
    std::vector<int32_t> numbers(n);
    for (size_t v = 0; v < n; ++v) numbers[v] = int32_t(v) + 1;
    set_up_camera(over_background);
    Shape shape = place(forms[0], over_background);
    for (int leg = 0; leg < 3; ++leg) {
        SCOPED_TRACE(std::string("halfway from ") + forms[leg] + " to " + forms[(leg + 1) % 3]);
        std::vector<std::array<FixedReal, 3>> halfway(n);
        for (size_t v = 0; v < n; ++v)
            for (int c = 0; c < 3; ++c)
                halfway[v][c] = FixedReal(
                    (int64_t(positions[size_t(leg)][v][c]) + positions[size_t(leg + 1) % 3][v][c]) / 2);
        set_vertex_positions(shape, int(n), numbers.data(), reinterpret_cast<const FixedReal(*)[3]>(halfway.data()));
        const Probe all = probe_turned(shape, 19 + uint32_t(leg));
        EXPECT_GT(all.tested, 0);
        EXPECT_EQ(all.uncovered, 0) << all.describe();
    }
}

}  // namespace
