// The fast rasterizer against the per-pixel reference, shared edges drawn once, and near-plane
// clipping of shapes that reach the camera.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kit3d/colour_map.h"
#include "kit3d/raster.h"
#include "kit3d/triangle_setup.h"
#include "kit3d_fixture.h"

using namespace machine::kit3d;

namespace {

using Buffers = RasterBuffers;

RasterVertex random_vertex(std::mt19937& random, float spread) {
    std::uniform_real_distribution<float> x(-spread, 320 + spread), y(-spread, 200 + spread), d(0.1f, 30.0f), uv(-3, 3),
        light(0, 70);
    RasterVertex v;
    v.x = x(random);
    v.y = y(random);
    float depth = d(random);
    v.inverse_depth = 1 / depth;
    v.u = uv(random);
    v.v = uv(random);
    v.light = light(random);
    return v;
}

}  // namespace

TEST(Raster, FastAgreesWithReferenceOnCoverageAndDepth) {
    std::mt19937 random(1234);
    std::vector<uint8_t> texels(16 * 8);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(1 + i % 200);
    int covered = 0;
    for (int round = 0; round < 400; ++round) {
        // Large, small and sliver triangles, some reaching past the viewport, on top of each
        // other so that the depth test decides.
        Buffers fast, reference;
        float spread = round % 3 == 0 ? 100 : 0;
        for (int k = 0; k < 6; ++k) {
            RasterVertex v[3] = {random_vertex(random, spread), random_vertex(random, spread),
                                 random_vertex(random, spread)};
            if (k % 3 == 1) {  // small: within a few pixels of the first vertex
                for (int i = 1; i < 3; ++i)
                    v[i].x = v[0].x + (v[i].x - v[0].x) / 60, v[i].y = v[0].y + (v[i].y - v[0].y) / 80;
            } else if (k % 3 == 2) {  // a sliver along an edge
                v[2].x = v[0].x + (v[1].x - v[0].x) * 0.5f + 0.7f;
                v[2].y = v[0].y + (v[1].y - v[0].y) * 0.5f;
            }
            RasterSurface surface;
            if (k % 2) surface.texels = texels.data(), surface.width = 16, surface.height = 8;
            else surface.colour = uint8_t(1 + k * 20);
            draw_triangle(fast.target(), surface, v);
            draw_triangle_reference(reference.target(), surface, v);
        }
        for (int i = 0; i < 320 * 200; ++i) {
            ASSERT_EQ(fast.depth[i] > 0, reference.depth[i] > 0)
                << "round " << round << " pixel " << i % 320 << "," << i / 320;
            // The fast one's planes are floats through the snapped vertices: across a sliver their
            // slopes may be a thousandth off.
            ASSERT_NEAR(fast.depth[i], reference.depth[i], 2e-3f * reference.depth[i] + 1e-6f) << "round " << round;
            int x = i % 320, y = i / 320;
            if (fast.depth[i] > 0) {
                ASSERT_TRUE(x >= 7 && x < 301 && y >= 5 && y < 190) << "drawn outside the viewport";
                ++covered;
            }
        }
    }
    EXPECT_GT(covered, 0);
}

TEST(Raster, FastAgreesWithReferenceOnColours) {
    // Textures whose sides are powers of two and others, each drawn by both rasterizers under
    // one light, at depths that vary as a shape's do and with texels of a few pixels; the fast
    // one steps the texture between divisions, so a texel boundary may fall a pixel off.
    std::mt19937 random(4321);
    std::uniform_real_distribution<float> depth(4, 5);
    for (auto [width, height] : {std::pair{16, 8}, {12, 5}, {1, 7}, {64, 64}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        std::vector<uint8_t> texels(size_t(width) * height);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(1 + (i * 37) % 200);
        RasterSurface surface;
        surface.texels = texels.data(), surface.width = width, surface.height = height;
        int drawn = 0, differing = 0;
        for (int round = 0; round < 100; ++round) {
            Buffers fast, reference;
            RasterVertex v[3] = {random_vertex(random, 0), random_vertex(random, 0), random_vertex(random, 0)};
            for (RasterVertex& vertex : v) {
                float scale = 1 / (depth(random) * vertex.inverse_depth);
                vertex.inverse_depth *= scale;
                vertex.u /= 10, vertex.v /= 10;
                vertex.light = 20.5f;
            }
            draw_triangle(fast.target(), surface, v);
            draw_triangle_reference(reference.target(), surface, v);
            for (int i = 0; i < 320 * 200; ++i) {
                drawn += reference.depth[i] > 0;
                differing += fast.picture[i] != reference.picture[i];
            }
        }
        ASSERT_GT(drawn, 0);
        EXPECT_LT(differing, drawn / 50) << "of " << drawn;
    }
}

// The fast rasterizer's paths, each against the reference: texture kind by depth spread by
// light. Each row draws triangles one at a time, so that no depth test between them decides,
// and asserts that the row takes the path it names, that coverage is the same pixel for
// pixel, depth within the bound of the fast one's float planes, and at most its share of
// pixels in another colour. A sliver's light swings across the map faster than its pixels
// can show; there every byte written must still be one the colour map gives for a level
// inside it.
enum class TexelKind { flat, square_64, square_128, non_square, any_size };
enum class DepthSpread { straight, perspective };
enum class LightKind { constant, ramp, sliver };

struct PathCase {
    TexelKind texture;
    DepthSpread depth;
    LightKind light;
    double differing;  // the share of drawn pixels that may be in another colour
};

std::ostream& operator<<(std::ostream& out, const PathCase& c) {
    const char* textures[] = {"flat", "64x64", "128x128", "32x8", "12x5"};
    const char* depths[] = {"straight", "perspective"};
    const char* lights[] = {"constant", "ramp", "sliver"};
    return out << textures[int(c.texture)] << ", " << depths[int(c.depth)] << ", " << lights[int(c.light)];
}

class RasterPaths : public testing::TestWithParam<PathCase> {};

TEST_P(RasterPaths, FastAgreesWithReference) {
    const PathCase c = GetParam();
    const std::pair<int, int> sizes[] = {{0, 0}, {64, 64}, {128, 128}, {32, 8}, {12, 5}};
    const auto [width, height] = sizes[int(c.texture)];
    // Sliver rows use four texel colours, so that the colours the map gives for them are few.
    std::vector<uint8_t> texels(size_t(width) * height);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = c.light == LightKind::sliver ? uint8_t(10 + 50 * ((i + i / width) % 4))
                                                 : uint8_t(1 + (i * 37) % 200);
    RasterSurface surface;
    if (width) surface.texels = texels.data(), surface.width = width, surface.height = height;
    else surface.colour = 77;
    const GuardedColourMap guarded;
    const uint8_t* map = guarded.map();
    std::vector<bool> allowed(256, false);  // the map's colours at every level inside it
    for (int level = 0; level < light_levels; ++level) {
        if (!width) allowed[map[level * 256 + surface.colour]] = true;
        for (uint8_t t : texels) allowed[map[level * 256 + t]] = true;
    }
    ASSERT_FALSE(allowed[255]);

    std::mt19937 random(int(c.texture) * 100 + int(c.depth) * 10 + int(c.light));
    std::uniform_real_distribution<float> place(-30, 350), size(20, 160), unit(0, 1), level(2, 62);
    int drawn = 0, differing = 0, checked_walks = 0;
    const int rounds = c.light == LightKind::sliver ? 400 : 60;  // slivers have few pixels
    for (int round = 0; round < rounds; ++round) {
        RasterVertex v[3];
        const float x = place(random), y = place(random) * 0.6f, w = size(random), h = size(random);
        for (RasterVertex& p : v) p.x = x + w * unit(random), p.y = y + h * unit(random);
        if (c.light == LightKind::sliver) {
            // A long edge, lying or (every other round) standing, and a third vertex a fraction
            // of a pixel across from its middle: standing ones have short spans over which
            // the light swings most.
            const bool standing = round % 2;
            const float along = w * 2, slope = h * 0.05f, across = 0.3f * unit(random), shift = 0.2f + unit(random);
            v[1].x = v[0].x + (standing ? slope : along), v[1].y = v[0].y + (standing ? along : slope);
            v[2].x = (v[0].x + v[1].x) / 2 + (standing ? across : shift);
            v[2].y = (v[0].y + v[1].y) / 2 + (standing ? shift : across);
        }
        const float far_inverse = 0.2f;
        const float u_offset = 4 * unit(random) - 2, v_offset = 4 * unit(random) - 2;
        for (int i = 0; i < 3; ++i) {
            RasterVertex& p = v[i];
            p.inverse_depth = c.depth == DepthSpread::straight ? far_inverse * (1 + 1e-4f * float(i))
                                                               : far_inverse * (1 + 0.25f * float((i + round) % 3));
            // The texture laid on the triangle's plane in camera space (across with x, down with
            // y), texels about three pixels wide where it is farthest, from anywhere in the turn.
            const float nearer = far_inverse / p.inverse_depth;
            p.u = width ? u_offset + (p.x - 160) * nearer / (3.0f * float(width)) : 0;
            p.v = height ? v_offset + (p.y - 100) * nearer / (3.0f * float(height)) : 0;
            p.light = c.light == LightKind::constant ? 20.5f
                      : c.light == LightKind::ramp   ? level(random)
                                                     : float(light_levels) * float(i % 2) + 6 * unit(random);
        }
        Buffers fast, reference;
        RasterTarget fast_target = fast.target(), reference_target = reference.target();
        fast_target.colour_map = reference_target.colour_map = map;
        TriangleSetup setup;
        if (set_up_triangle(fast_target, v, &setup)) {
            if (width) {
                ASSERT_EQ(texture_stepped_straight(setup, surface), c.depth == DepthSpread::straight)
                    << c << " round " << round;
            }
            checked_walks += !light_steps_stay_inside(setup);
        }
        draw_triangle(fast_target, surface, v);
        draw_triangle_reference(reference_target, surface, v);
        for (int i = 0; i < 320 * 200; ++i) {
            ASSERT_EQ(fast.depth[i] > 0, reference.depth[i] > 0)
                << c << " round " << round << " pixel " << i % 320 << "," << i / 320;
            ASSERT_NEAR(fast.depth[i], reference.depth[i], 2e-3f * reference.depth[i]) << c << " round " << round;
            if (!(fast.depth[i] > 0)) continue;
            ++drawn;
            differing += fast.picture[i] != reference.picture[i];
            ASSERT_TRUE(allowed[fast.picture[i]]) << c << " round " << round << ": colour " << int(fast.picture[i]);
        }
    }
    ASSERT_GT(drawn, 1000) << c;
    // Slivers are what the checked walk is for: the rows of them must reach it.
    if (c.light == LightKind::sliver) {
        EXPECT_GT(checked_walks, 10) << c;
    }
    EXPECT_LE(differing, c.differing * drawn) << c << ": " << differing << " of " << drawn;
}

// The share of pixels in another colour that each row allows. A flat colour under one light
// is exact. Between perspective divides the texture is stepped straight, a tenth of a texel
// off at most in these rows, and a light ramp's level is stepped in fixed point, so that a
// pixel near a texel's edge or a level's may take its neighbour. A sliver's light changes
// faster than its pixels can show and is drawn at one level per span: any level of the map
// may differ from the reference's there, and only the colours the map gives may be written.
double allowed_differing(TexelKind texture, DepthSpread depth, LightKind light) {
    const bool flat = texture == TexelKind::flat;
    if (light == LightKind::sliver) return 1.0;
    if (depth == DepthSpread::straight) return light == LightKind::constant ? (flat ? 0.0 : 0.002) : 0.005;
    if (light == LightKind::constant) return flat ? 0.0 : 0.15;
    return flat ? 0.005 : 0.2;
}

std::vector<PathCase> path_cases() {
    std::vector<PathCase> cases;
    for (TexelKind texture :
         {TexelKind::flat, TexelKind::square_64, TexelKind::square_128, TexelKind::non_square, TexelKind::any_size})
        for (DepthSpread depth : {DepthSpread::straight, DepthSpread::perspective})
            for (LightKind light : {LightKind::constant, LightKind::ramp, LightKind::sliver})
                cases.push_back({texture, depth, light, allowed_differing(texture, depth, light)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, RasterPaths, testing::ValuesIn(path_cases()));

TEST(Raster, SharedEdgesAreDrawnOnce) {
    // A fan of triangles round a centre covers every pixel of the polygon once: no gaps, no
    // pixel drawn twice, by either rasterizer.
    using Rasterizer = void (*)(const RasterTarget&, const RasterSurface&, const RasterVertex[3]);
    for (Rasterizer rasterize : {Rasterizer(draw_triangle), Rasterizer(draw_triangle_reference)}) {
        std::mt19937 random(99);
        for (int round = 0; round < 50; ++round) {
            std::uniform_real_distribution<float> centre_x(40, 280), centre_y(40, 160), radius(0.5f, 60);
            float cx = centre_x(random), cy = centre_y(random), r = radius(random);
            const int sides = 7;
            RasterVertex ring[sides];
            for (int i = 0; i < sides; ++i) {
                ring[i].x = cx + r * std::cos(i * 6.2831853f / sides + round);
                ring[i].y = cy + r * std::sin(i * 6.2831853f / sides + round);
                ring[i].inverse_depth = 1;
            }
            RasterVertex centre;
            centre.x = cx, centre.y = cy, centre.inverse_depth = 1;
            std::vector<int> times(320 * 200, 0);
            for (int i = 0; i < sides; ++i) {
                RasterVertex v[3] = {centre, ring[i], ring[(i + 1) % sides]};
                Buffers one;  // each triangle on its own, so that the depth test hides no second drawing
                RasterTarget target = one.target();
                target.clip_x0 = 0, target.clip_y0 = 0, target.clip_x1 = 320, target.clip_y1 = 200;
                rasterize(target, RasterSurface{}, v);
                for (int p = 0; p < 320 * 200; ++p) times[p] += one.depth[p] > 0;
            }
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    ASSERT_LE(times[y * 320 + x], 1) << x << "," << y;
                    // Well inside the polygon (the inscribed circle less a margin): covered.
                    float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                    if (std::sqrt(dx * dx + dy * dy) < r * std::cos(3.14159265f / sides) - 0.1f) {
                        ASSERT_EQ(times[y * 320 + x], 1) << x << "," << y;
                    }
                }
        }
    }
}

// Slivers thousands of pixels long whose area, worked out from float coordinates, cancels to 0
// or below though the exact one is above: they still cover the pixel centres they hold.
TEST(Raster, LongSliversWhoseFloatAreaCancelsAreDrawn) {
    const float slivers[][6] = {{26689.8242f, -16234.3574f, -16407.6973f, 10144.1797f, 4964.58008f, -2937.06909f},
                                {28800.3867f, -22735.873f, -12322.248f, 9981.32031f, -4289.23145f, 3590.24658f},
                                {29298.707f, -27224.3516f, -29858.0215f, 27947.9688f, -12164.5566f, 11446.2236f}};
    for (const auto& sliver : slivers) {
        RasterVertex v[3];
        for (int i = 0; i < 3; ++i)
            v[i].x = sliver[2 * i], v[i].y = sliver[2 * i + 1], v[i].inverse_depth = 0.5f, v[i].light = 20;
        Buffers fast, reference;
        RasterTarget fast_target = fast.target(), reference_target = reference.target();
        fast_target.clip_x0 = reference_target.clip_x0 = 0, fast_target.clip_y0 = reference_target.clip_y0 = 0;
        fast_target.clip_x1 = reference_target.clip_x1 = 320, fast_target.clip_y1 = reference_target.clip_y1 = 200;
        draw_triangle(fast_target, RasterSurface{}, v);
        draw_triangle_reference(reference_target, RasterSurface{}, v);
        int drawn = 0;
        for (int i = 0; i < 320 * 200; ++i) {
            ASSERT_EQ(fast.depth[i] > 0, reference.depth[i] > 0) << i % 320 << "," << i / 320;
            drawn += fast.depth[i] > 0;
        }
        EXPECT_GT(drawn, 0);
    }
}

// A side's divisions are done in 32 bits when the triangle's bounds say they fit, in 64
// otherwise: triangles with a vertex ever farther off the picture, on both sides of that
// bound, cover just what the reference covers.
TEST(Raster, SidesOnEitherSideOfTheThirtyTwoBitBoundAgreeWithReference) {
    int fitting = 0, not_fitting = 0;
    for (int step = 0; step < 24; ++step) {
        const float reach = 100.0f * std::pow(1.35f, float(step));  // up to about 100,000 pixels
        RasterVertex v[3];
        v[0].x = 100.3f, v[0].y = 60.7f;
        v[1].x = 230.6f, v[1].y = 140.2f;
        v[2].x = 100.3f + reach * (step % 2 ? 0.83f : -0.41f), v[2].y = 60.7f - reach;
        for (auto& p : v) p.inverse_depth = 0.5f, p.light = 20;
        Buffers fast, reference;
        TriangleSetup setup;
        if (!set_up_triangle(fast.target(), v, &setup)) continue;  // beyond the coordinate limit
        (setup.sides_fit_32 ? fitting : not_fitting) += 1;
        draw_triangle(fast.target(), RasterSurface{}, v);
        draw_triangle_reference(reference.target(), RasterSurface{}, v);
        int drawn = 0;
        for (int i = 0; i < 320 * 200; ++i) {
            ASSERT_EQ(fast.depth[i] > 0, reference.depth[i] > 0)
                << "step " << step << " pixel " << i % 320 << "," << i / 320;
            drawn += fast.depth[i] > 0;
        }
        EXPECT_GT(drawn, 1000) << "step " << step;
    }
    EXPECT_GT(fitting, 3);
    EXPECT_GT(not_fitting, 3);
}

using NearClipTest = Kit3dTest;

TEST_F(NearClipTest, NothingAtOrBehindTheCameraIsDrawn) {
    open_3d_kit("DOS");
    Camera camera = create_camera(320, 200);
    move_camera(camera, 0, 0, fx(-8));  // at z = 8
    // A wide floor from far in front of the camera to far behind it, and a square wholly behind.
    Shape floor = shape_from_script(
        "clumpbegin\nsurface 1 0 0\nvertex -20 -1 -50\nvertex 20 -1 -50\nvertex 20 -1 50\nvertex -20 -1 50\n"
        "quad 4 3 2 1\nclumpend\n");
    Shape behind = shape_from_script(
        "clumpbegin\nsurface 1 0 0\nvertex -1 -1 12\nvertex 1 -1 12\nvertex 1 1 12\nvertex -1 1 12\n"
        "quad 1 2 3 4\nquad 4 3 2 1\nclumpend\n");
    ASSERT_NE(floor, Shape::none);
    Scene scene = create_scene();
    add_shape_to_scene(scene, behind);
    begin_camera_update(camera);
    render_scene(scene);
    end_camera_update(camera);
    const auto& depth = kit().cameras.get(int32_t(camera))->depth;
    for (float d : depth) ASSERT_EQ(d, 0.0f);

    add_shape_to_scene(scene, floor);
    begin_camera_update(camera);
    render_scene(scene);
    end_camera_update(camera);
    // Seen from 1 unit above it, the floor fills the lower half of the view up to near its
    // horizon; no pixel is nearer than the near plane.
    int drawn = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            float d = depth[y * 320 + x];
            ASSERT_LE(d, 1 / 0.1f + 1e-3f);
            if (d > 0) {
                ++drawn;
                EXPECT_GE(y, 100) << x;
            }
        }
    EXPECT_GT(drawn, 320 * 80);
    // And past the camera, at higher speeds: the twin shapes move through it.
    Matrix m = create_matrix();
    for (double z : {7.9, 8.0, 8.05, 9.0}) {
        translate_matrix(m, 0, 0, fx(z - 12), combine_replace);  // the square moves to z
        transform_shape(behind, m, combine_replace);
        begin_camera_update(camera);
        render_scene(scene);
        end_camera_update(camera);
        for (float d : depth) ASSERT_LE(d, 1 / 0.1f + 1e-3f);
    }
}

// Slivers far thinner than a pixel whose light swings from one end of the colour map to the
// other: the levels along their spans must stay inside the map and its spare rows (a read
// past them draws the guard colour; the sanitizer round of the test command sees one past
// the guard rows).
TEST(Raster, SteepLightOnSliversReadsOnlyTheColourMap) {
    std::mt19937 random(99);
    std::uniform_real_distribution<float> place(-50, 370), tilt(-0.02f, 0.02f), light(0, 70);
    Buffers fast;
    const GuardedColourMap guarded;
    RasterTarget target = fast.target();
    target.colour_map = guarded.map();
    int drawn = 0;
    for (int k = 0; k < 3000; ++k) {
        RasterVertex v[3];
        float x = place(random), y = place(random) * 0.6f;
        v[0].x = x, v[0].y = y;
        v[1].x = x + place(random), v[1].y = y + tilt(random);
        v[2].x = x + place(random) * 0.5f, v[2].y = y + 1.5f + tilt(random);
        for (RasterVertex& vertex : v)
            vertex.inverse_depth = 0.5f, vertex.light = k % 2 ? light(random) : 70 * (&vertex - v) / 2.0f;
        RasterSurface surface;
        surface.colour = uint8_t(1 + k % 209);
        draw_triangle(target, surface, v);
    }
    for (int i = 0; i < 320 * 200; ++i) {
        if (!(fast.depth[i] > 0)) continue;
        ++drawn;
        ASSERT_NE(fast.picture[i], 255) << "a level past the colour map at " << i % 320 << "," << i / 320;
    }
    EXPECT_GT(drawn, 0);
}

// Over a depth buffer that holds, at each pixel the triangle covers, something nearer than the
// whole triangle, or the triangle's own depth, or at a few pixels a depth a hair farther than
// its own, redrawing the triangle draws exactly those few pixels, in the colours of its first
// drawing. Spans wholly behind what the buffer holds are passed over without a pixel drawn;
// this holds them to the per-pixel test, however few the pixels that show along a span.
TEST(Raster, RedrawnBehindAWallATriangleDrawsExactlyThePixelsLeftFarther) {
    std::mt19937 random(2718);
    std::vector<uint8_t> texels(128 * 128);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(1 + (i * 37) % 200);
    int redrawn = 0;
    for (int round = 0; round < 300; ++round) {
        RasterVertex v[3] = {random_vertex(random, 60), random_vertex(random, 60), random_vertex(random, 60)};
        if (round % 4 == 3)  // near the same depth: textures stepped straight along the span
            for (RasterVertex& vertex : v) vertex.inverse_depth = 0.25f + 0.001f * float(&vertex - v);
        if (round % 4 == 2)  // facing the camera: one depth along every span
            for (RasterVertex& vertex : v) vertex.inverse_depth = 0.3f;
        RasterSurface surface;
        const int side = round % 3 == 0 ? 64 : 128;
        if (round % 3 != 2) surface.texels = texels.data(), surface.width = side, surface.height = side;
        else surface.colour = uint8_t(1 + round % 200);
        Buffers first;
        draw_triangle(first.target(), surface, v);
        const float wall = 2 * *std::max_element(first.depth.begin(), first.depth.end());

        // A share of the covered pixels, from none to all, left a hair farther than the triangle.
        const int per_thousand = std::array{0, 2, 30, 500, 1000}[round % 5];
        Buffers again;
        std::vector<bool> farther(320 * 200, false);
        std::uniform_int_distribution<int> draw(0, 999);
        for (int i = 0; i < 320 * 200; ++i) {
            if (!(first.depth[i] > 0)) continue;
            if (draw(random) < per_thousand) {
                again.depth[i] = std::nextafter(first.depth[i], 0.0f);
                farther[i] = true;
            } else {
                again.depth[i] = draw(random) < 100 ? first.depth[i] : wall;
            }
        }
        const std::vector<float> before = again.depth;
        draw_triangle(again.target(), surface, v);
        for (int i = 0; i < 320 * 200; ++i) {
            ASSERT_EQ(again.depth[i], farther[i] ? first.depth[i] : before[i])
                << "round " << round << " pixel " << i % 320 << "," << i / 320;
            ASSERT_EQ(again.picture[i], farther[i] ? first.picture[i] : 0)
                << "round " << round << " pixel " << i % 320 << "," << i / 320;
            redrawn += farther[i];
        }
    }
    EXPECT_GT(redrawn, 10000);
}
