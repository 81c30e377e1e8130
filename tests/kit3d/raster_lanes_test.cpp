// The rasterizer's vector lanes, on every target of this processor that has them, against its
// one-at-a-time paths: the same triangles, drawn in turn into one picture (so that the depth
// test between them counts too), give the same bytes of picture and depth and the same
// touched rectangle either way. The colour map is guarded, so that a level read past its
// spare rows shows.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kit3d/colour_map.h"
#include "kit3d/raster.h"
#include "kit3d/triangle_setup.h"
#include "kit3d_fixture.h"

using namespace machine::kit3d;

namespace {

enum class TexelsOf { flat, square_64, square_128, any_size };
enum class Extent { tiny, small, tall, large, huge };
enum class Spread { straight, perspective };
enum class Shade { even, ramp, sliver, steep };

struct LaneCase {
    TexelsOf texture;
    Extent size;
    Spread depth;
    Shade light;
};

std::ostream& operator<<(std::ostream& out, const LaneCase& c) {
    const char* textures[] = {"flat", "64x64", "128x128", "12x5"};
    const char* sizes[] = {"tiny", "small", "tall", "large", "huge"};
    const char* depths[] = {"straight", "perspective"};
    const char* lights[] = {"even", "ramp", "sliver", "steep"};
    return out << textures[int(c.texture)] << ", " << sizes[int(c.size)] << ", " << depths[int(c.depth)] << ", "
               << lights[int(c.light)];
}

const GuardedColourMap guarded;

// Drawn through the guarded map, keeping the rectangle touched.
struct Picture : RasterBuffers {
    RasterTarget target() { return RasterBuffers::target(guarded.map(), true); }
};

// Triangles of the case's size anywhere on the picture and past its sides, in depth and
// light as the case says; now and then one with values the lanes leave to the one-at-a-time
// set-up (a texture place far beyond a turn, no area, a vertex past the coordinate limit).
std::vector<RasterVertex> triangles_of(const LaneCase& c, int count, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0, 1), place_x(-10, 310), place_y(-10, 190);
    const float sizes[][2] = {{1.5f, 6}, {6, 30}, {3, 90}, {30, 400}, {600, 3000}};
    std::vector<RasterVertex> v(size_t(count) * 3);
    for (int t = 0; t < count; ++t) {
        RasterVertex* p = &v[size_t(t) * 3];
        const float x = place_x(random), y = place_y(random);
        const float wide = sizes[int(c.size)][0] + unit(random) * (sizes[int(c.size)][1] - sizes[int(c.size)][0]);
        const float high = c.size == Extent::tall ? 5 * wide : wide;
        for (int i = 0; i < 3; ++i)
            p[i].x = x + wide * (unit(random) - 0.5f), p[i].y = y + high * (unit(random) - 0.5f);
        if (c.light == Shade::sliver) {
            // A long edge, lying or standing, and a third vertex a fraction of a pixel across
            // from its middle: over a standing one's short spans the light swings most.
            const bool standing = t % 2;
            const float slope = 0.05f * wide * unit(random), across = 0.3f * unit(random), shift = 0.2f + unit(random);
            p[1].x = p[0].x + (standing ? slope : wide), p[1].y = p[0].y + (standing ? wide : slope);
            p[2].x = (p[0].x + p[1].x) / 2 + (standing ? across : shift);
            p[2].y = (p[0].y + p[1].y) / 2 + (standing ? shift : across);
        }
        if (c.light == Shade::steep) {  // a strip a pixel and a half high, lying nearly flat
            p[1].x = p[0].x + wide * (unit(random) - 0.5f), p[1].y = p[0].y + 0.04f * (unit(random) - 0.5f);
            p[2].x = p[0].x + wide * (unit(random) - 0.5f), p[2].y = p[0].y + 1.5f + 0.04f * (unit(random) - 0.5f);
        }
        const float far_inverse = 0.05f + 0.3f * unit(random);
        const float u_offset = 8 * unit(random) - 4, v_offset = 8 * unit(random) - 4;
        for (int i = 0; i < 3; ++i) {
            p[i].inverse_depth = c.depth == Spread::straight ? far_inverse * (1 + 1e-4f * float(i))
                                                             : far_inverse * (1 + 0.3f * unit(random));
            p[i].u = u_offset + p[i].x / 40, p[i].v = v_offset + p[i].y / 40;
            p[i].light = c.light == Shade::even    ? 20.5f
                         : c.light == Shade::ramp  ? 2 + 60 * unit(random)
                         : c.light == Shade::steep ? (t % 2 ? 70 * unit(random) : 35.0f * float(i))
                                                   : float(light_levels) * float(i % 2) + 6 * unit(random);
        }
        switch (t % 23) {
            case 5: p[1].u = 3e9f; break;    // beyond 2^31 turns
            case 11: p[2] = p[0]; break;     // no area
            case 17: p[1].x = 70000; break;  // past the coordinate limit
            case 19: p[0].light = std::numeric_limits<float>::quiet_NaN(); break;
            default: break;
        }
    }
    return v;
}

std::vector<LaneCase> lane_cases() {
    std::vector<LaneCase> cases;
    for (TexelsOf texture : {TexelsOf::flat, TexelsOf::square_64, TexelsOf::square_128, TexelsOf::any_size})
        for (Extent size : {Extent::tiny, Extent::small, Extent::tall, Extent::large, Extent::huge})
            for (Spread depth : {Spread::straight, Spread::perspective})
                for (Shade light : {Shade::even, Shade::ramp, Shade::sliver, Shade::steep})
                    cases.push_back({texture, size, depth, light});
    return cases;
}

class RasterLanes : public testing::TestWithParam<LaneCase> {
protected:
    void SetUp() override {
        if (raster_lane_targets().empty()) GTEST_SKIP() << "this processor has no vector target with lanes";
    }
    void TearDown() override { use_raster_lanes(true); }
};

}  // namespace

TEST_P(RasterLanes, DrawWhatTheOneAtATimePathsDraw) {
    const LaneCase c = GetParam();
    const std::pair<int, int> sizes[] = {{0, 0}, {64, 64}, {128, 128}, {12, 5}};
    const auto [width, height] = sizes[int(c.texture)];
    std::vector<uint8_t> texels(size_t(width) * height);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(1 + (i * 37 + i / 7) % 200);
    RasterSurface surface;
    if (width) surface.texels = texels.data(), surface.width = width, surface.height = height;
    else surface.colour = 77;

    std::mt19937 random(int(c.texture) * 1000 + int(c.size) * 100 + int(c.depth) * 10 + int(c.light));
    const int count = c.size == Extent::huge ? 40 : 300;
    const std::vector<RasterVertex> triangles = triangles_of(c, count, random);
    // One by one without the lanes; then on each target in one batch, as the renderer hands
    // them over, and one by one, each in lanes where it can be.
    Picture plain;
    use_raster_lanes(false);
    EXPECT_EQ(draw_triangles(plain.target(), surface, triangles.data(), 0), 0);
    for (int t = 0; t < count; ++t) draw_triangle(plain.target(), surface, &triangles[size_t(t) * 3]);
    for (uint8_t colour : plain.picture) ASSERT_NE(colour, 255) << c << ": a level past the colour map";
    int in_lanes = -1;
    for (const std::string& target : raster_lane_targets()) {
        ASSERT_TRUE(use_raster_lanes(target)) << target;
        ASSERT_STREQ(raster_lanes_target(), target.c_str());
        Picture batched, single;
        const int taken = draw_triangles(batched.target(), surface, triangles.data(), count);
        for (int t = 0; t < count; ++t) draw_triangle(single.target(), surface, &triangles[size_t(t) * 3]);
        for (const Picture* p : {&batched, &single}) {
            const char* way = p == &batched ? "batched" : "one by one";
            for (int i = 0; i < 320 * 200; ++i) {
                ASSERT_EQ(p->picture[i], plain.picture[i])
                    << target << ", " << way << ", " << c << ", pixel " << i % 320 << "," << i / 320;
                ASSERT_EQ(std::memcmp(&p->depth[i], &plain.depth[i], sizeof(float)), 0)
                    << target << ", " << way << ", " << c << ", pixel " << i % 320 << "," << i / 320 << ": "
                    << p->depth[i] << " for " << plain.depth[i];
            }
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(p->touched[k], plain.touched[k]) << target << ", " << way << ", " << c << ", touched " << k;
        }
        // Every target takes the same triangles.
        if (in_lanes >= 0) {
            EXPECT_EQ(taken, in_lanes) << target << ", " << c;
        }
        in_lanes = taken;
    }
    int drawn = 0;
    for (float d : plain.depth) drawn += d > 0;
    // (The thinnest slivers across the whole picture may hold no pixel centre at all.)
    const bool thin = c.light == Shade::sliver || c.light == Shade::steep;
    if (!(thin && c.size == Extent::huge)) {
        EXPECT_GT(drawn, thin ? 5 : c.size == Extent::tiny ? 100 : 1000) << c;
    }
    // The lanes set up every triangle that sets up at all, but those too large for them and
    // those whose texture lies beyond 2^31 turns (one in 23 of these), which are drawn one at
    // a time.
    int set_up = 0;
    Picture probe;
    for (int t = 0; t < count; ++t) {
        TriangleSetup setup;
        set_up += set_up_triangle(probe.target(), &triangles[size_t(t) * 3], &setup);
    }

    if (c.size == Extent::huge) {
        EXPECT_LT(in_lanes, count / 4) << c;
    } else {
        EXPECT_LE(in_lanes, set_up) << c;
        EXPECT_GE(in_lanes, set_up - count / 23 - 1) << c;
        EXPECT_GT(in_lanes, 0) << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RasterLanes, testing::ValuesIn(lane_cases()));

// The rasterizer starts on the widest target (the first named), takes another by its name,
// and refuses a name that is not one of this processor's without changing what it uses.
TEST(RasterLaneTargets, WidestByDefaultOthersByName) {
    const std::vector<std::string> targets = raster_lane_targets();
    if (targets.empty()) GTEST_SKIP() << "this processor has no vector target with lanes";
    use_raster_lanes(true);
    EXPECT_STREQ(raster_lanes_target(), targets.front().c_str());
    EXPECT_TRUE(use_raster_lanes(targets.back()));
    EXPECT_STREQ(raster_lanes_target(), targets.back().c_str());
    EXPECT_FALSE(use_raster_lanes(std::string("SCALAR")));
    EXPECT_FALSE(use_raster_lanes(std::string("AVX4")));
    EXPECT_STREQ(raster_lanes_target(), targets.back().c_str());
    use_raster_lanes(false);
    EXPECT_FALSE(raster_lanes_in_use());
    EXPECT_EQ(raster_lanes_target(), nullptr);
    use_raster_lanes(true);
    EXPECT_STREQ(raster_lanes_target(), targets.front().c_str());
}
