// The view volume's test of many points against the five planes that clipping cuts to.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kit3d/clipping.h"

using namespace machine::kit3d;

namespace {

bool inside_all_five(const CameraData& c, Vec3 p) {
    for (int plane = 0; plane < 5; ++plane)
        if (!(plane_distance(c, plane, p) >= 0)) return false;
    return true;
}

// A value and the floats on either side of it.
std::array<float, 3> around(float v) { return {std::nextafter(v, -INFINITY), v, std::nextafter(v, INFINITY)}; }

}  // namespace

// On each plane, and a float to either side, the view volume decides as the plane distances do,
// one point at a time and four at a time.
TEST(ClippingTest, ViewVolumeDecidesAsThePlaneDistances) {
    CameraData c;
    c.near_clip = 0.1f, c.half_width = 0.2f, c.half_height = 0.15f;
    const ViewVolume view(c);
    std::vector<Vec3> points;
    std::vector<uint8_t> wanted;
    int inside = 0, outside = 0;
    for (float depth : {0.0f, 0.05f, 0.1f, 1.0f, 7.3f, 123.4f})
        for (float z : around(-depth)) {
            const float x_edge = guard_band * c.half_width * -z, y_edge = guard_band * c.half_height * -z;
            for (float edge_x : {-x_edge, 0.0f, x_edge})
                for (float x : around(edge_x))
                    for (float edge_y : {-y_edge, 0.0f, y_edge})
                        for (float y : around(edge_y)) {
                            const Vec3 p{x, y, z};
                            const bool want = inside_all_five(c, p);
                            EXPECT_EQ(view.inside(p), want) << x << " " << y << " " << z;
                            (want ? inside : outside) += 1;
                            points.push_back(p);
                            wanted.push_back(want);
                        }
        }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
    for (size_t i = 0; i + 4 <= points.size(); i += 4) {
        Float4 x, y, z;
        for (int k = 0; k < 4; ++k) x[k] = points[i + k].x, y[k] = points[i + k].y, z[k] = points[i + k].z;
        uint8_t four[4];
        view.inside4(x, y, z, four);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(four[k], wanted[i + k]) << points[i + k].x << " " << points[i + k].y << " " << points[i + k].z;
    }
}
