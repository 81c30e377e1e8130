// Texture projection by style_shape and the morph of shape 1 through its three forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/assets.h"
#include "kit_shapes.h"
#include "scenes/shape_motion.h"

namespace {

constexpr float unit = 1.0f / 65536;

FixedReal position_of(Shape shape, int vertex, int axis) {
    FixedReal p[3] = {0, 0, 0};
    get_vertex_position(shape, vertex, p);
    return p[axis];
}

class ShapeMotion : public ::testing::Test {
protected:
    void SetUp() override {
        machine::kit3d::reset_kit();
        morph_step = 0;
        morph_leg = 0;
    }
};

}  // namespace

TEST_F(ShapeMotion, StyleShapeProjectsAlongTheDominantNormalAxis) {
    // One vertex per rule: x dominant, y dominant, z dominant, x and y tied, all equal.
    std::vector<Vec3> positions(5, Vec3{0.5f, -0.25f, 0.75f});
    std::vector<Vec3> normals = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0.6f, -0.6f, 0.2f}, {0.5f, 0.5f, -0.5f}};
    Shape shape = make_shape(positions, normals);
    texture_table[2] = make_texture(1);
    style_shape(shape, 2);

    const float x = 0.5f, y = -0.25f, z = 0.75f;
    const float want[5][2] = {{(z + 1) / 2, (1 - y) / 2},
                              {(x + 1) / 2, (1 - z) / 2},
                              {(x + 1) / 2, (1 - y) / 2},
                              {(x + 1) / 2, (1 - z) / 2},
                              {(x + 1) / 2, (1 - y) / 2}};
    for (int v = 0; v < 5; ++v) {
        EXPECT_NEAR(data_of(shape).uvs[v][0], want[v][0], 2 * unit) << v;
        EXPECT_NEAR(data_of(shape).uvs[v][1], want[v][1], 2 * unit) << v;
    }
    EXPECT_EQ(data_of(shape).polygons[0].material.texture, int32_t(texture_table[2]));
    EXPECT_EQ(data_of(shape).polygons[0].material.geometry, geometry_solid);
    EXPECT_EQ(kit().textures.get(int32_t(texture_table[2]))->step, 0);
}

TEST_F(ShapeMotion, MorphDeltasAreATenthOfEachLegTruncated) {
    // Differences of 10, 9 and -9 units of 1/65536 give steps of 1, 0 and 0.
    shape_table[1] = make_shape({{0, 0, 0}, {1.0f, -2.0f, 0.5f}});
    shape_table[2] = make_shape({{10 * unit, 9 * unit, -9 * unit}, {1.5f, -2.5f, 0.25f}});
    shape_table[3] = make_shape({{-1.0f, 2.0f, 0}, {0, 0, 0}});
    morph_vertex_count = 2;
    build_morph_deltas();

    EXPECT_EQ(morph_deltas[0][1][0], 1);
    EXPECT_EQ(morph_deltas[0][1][1], 0);
    EXPECT_EQ(morph_deltas[0][1][2], 0);
    Shape source[3] = {shape_table[1], shape_table[2], shape_table[3]};
    Shape target[3] = {shape_table[2], shape_table[3], shape_table[1]};
    for (int k = 0; k < 3; ++k)
        for (int v = 1; v <= 2; ++v)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(morph_deltas[k][v][c], (position_of(target[k], v, c) - position_of(source[k], v, c)) / 10)
                    << k << " " << v << " " << c;
    for (int v = 1; v <= 2; ++v) {
        EXPECT_EQ(morph_vertex_numbers[v], v);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(morph_positions[v][c], position_of(shape_table[1], v, c));
    }
}

TEST_F(ShapeMotion, TheFirstLegTakesNineStepsAndEveryLaterLegTen) {
    shape_table[1] = make_shape({{0, 0, 0}});
    shape_table[2] = make_shape({{1.0f, 0, 0}});
    shape_table[3] = make_shape({{1.0f, 1.0f, 0}});
    morph_vertex_count = 1;
    build_morph_deltas();
    FixedReal start[3] = {morph_positions[1][0], morph_positions[1][1], morph_positions[1][2]};

    std::vector<int> legs;
    for (int call = 1; call <= 40; ++call) {
        morph_step_shape();
        legs.push_back(morph_leg);
        if (call == 9) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(morph_positions[1][c], start[c] + 9 * morph_deltas[0][1][c]);
        }
        if (call == 10) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(morph_positions[1][c], start[c] + 9 * morph_deltas[0][1][c] + morph_deltas[1][1][c]);
        }
        for (int c = 0; c < 3; ++c) EXPECT_EQ(position_of(shape_table[1], 1, c), morph_positions[1][c]) << call;
    }
    for (int call = 1; call <= 40; ++call) {
        int want = call < 10 ? 0 : (call / 10) % 3;
        EXPECT_EQ(legs[call - 1], want) << "call " << call;
    }
}

// The tables hold 159 vertices: a form of that many morphs every one of them; a form of more
// does not morph at all (moving only some of its vertices would tear its mesh), and keeps
// its form to the bit.
TEST_F(ShapeMotion, OnlyAFormTheTablesHoldWholeMorphs) {
    for (int vertices : {159, 160, 170}) {
        SCOPED_TRACE(std::to_string(vertices) + " vertices");
        machine::kit3d::reset_kit();
        morph_step = morph_leg = 0;
        const std::vector<Vec3> own(size_t(vertices), Vec3{0.25f, -0.5f, 0.125f});
        shape_table[1] = make_shape(own);
        shape_table[2] = make_shape(std::vector<Vec3>(size_t(vertices), Vec3{1.0f, 0, 0}));
        shape_table[3] = make_shape(std::vector<Vec3>(size_t(vertices), Vec3{0, 1.0f, 0}));
        morph_vertex_count = vertices;
        build_morph_deltas();
        for (int call = 0; call < 35; ++call) morph_step_shape();
        const std::vector<Vec3>& now = data_of(shape_table[1]).positions;
        int moved = 0;
        for (int v = 0; v < vertices; ++v)
            moved += now[size_t(v)].x != own[size_t(v)].x || now[size_t(v)].y != own[size_t(v)].y ||
                     now[size_t(v)].z != own[size_t(v)].z;
        EXPECT_EQ(moved, vertices <= 159 ? vertices : 0);
    }
}

struct IncompleteTarget {
    const char* what;
    int second_vertices;  // -1: no shape
    int third_vertices;
};

class IncompleteMorphTarget : public ShapeMotion, public ::testing::WithParamInterface<IncompleteTarget> {};

// Shape 1 keeps its own form through whole cycles when either target cannot give every one
// of its vertices a partner.
TEST_P(IncompleteMorphTarget, MorphsNothing) {
    const IncompleteTarget& c = GetParam();
    auto target = [](int vertices) {
        return vertices < 0 ? Shape::none : make_shape(std::vector<Vec3>(vertices, Vec3{2.0f, -3.0f, 1.5f}));
    };
    const std::vector<Vec3> own = {{0.5f, 0.25f, -0.75f}, {-1.0f, 0.5f, 0.125f}, {0.0f, -0.5f, 1.0f}};
    shape_table[1] = make_shape(own);
    shape_table[2] = target(c.second_vertices);
    shape_table[3] = target(c.third_vertices);
    morph_vertex_count = 3;
    build_morph_deltas();
    shape_table[2] = shape_table[3] = Shape::none;

    for (int call = 1; call <= 35; ++call) {
        morph_step_shape();
        for (int v = 1; v <= 3; ++v) {
            const float want[3] = {own[v - 1].x, own[v - 1].y, own[v - 1].z};
            for (int c3 = 0; c3 < 3; ++c3)
                ASSERT_EQ(position_of(shape_table[1], v, c3), FixedReal(want[c3] * 65536.0))
                    << c.what << " call " << call << " vertex " << v;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, IncompleteMorphTarget,
                         ::testing::Values(IncompleteTarget{"second_missing", -1, 3},
                                           IncompleteTarget{"third_missing", 3, -1},
                                           IncompleteTarget{"both_missing", -1, -1},
                                           IncompleteTarget{"second_short", 2, 3},
                                           IncompleteTarget{"third_short", 3, 1}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ShapeMotion, CompleteTargetsWithMoreVerticesThanShapeOneStillMorph) {
    shape_table[1] = make_shape({{0, 0, 0}});
    shape_table[2] = make_shape({{1.0f, 0, 0}, {5.0f, 5.0f, 5.0f}});
    shape_table[3] = make_shape({{0, 1.0f, 0}, {5.0f, 5.0f, 5.0f}});
    morph_vertex_count = 1;
    build_morph_deltas();
    EXPECT_EQ(morph_deltas[0][1][0], fixed_one / 10);
    EXPECT_EQ(morph_deltas[1][1][1], fixed_one / 10);
}

TEST_F(ShapeMotion, DeltasOfVerticesFarApartDoNotOverflow) {
    // 30000 units is 1,966,080,000 in 16.16: the difference of two such coordinates does not
    // fit in 32 bits, its tenth does.
    shape_table[1] = make_shape({{30000.0f, -30000.0f, 0}});
    shape_table[2] = make_shape({{-30000.0f, 30000.0f, 0}});
    shape_table[3] = make_shape({{30000.0f, -30000.0f, 0}});
    morph_vertex_count = 1;
    build_morph_deltas();
    const long long far = 30000LL * 65536;
    EXPECT_EQ(morph_deltas[0][1][0], FixedReal(-2 * far / 10));
    EXPECT_EQ(morph_deltas[0][1][1], FixedReal(2 * far / 10));
    EXPECT_EQ(morph_deltas[1][1][0], FixedReal(2 * far / 10));
    EXPECT_EQ(morph_deltas[2][1][0], 0);
}
