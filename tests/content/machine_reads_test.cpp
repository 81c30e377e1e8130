// The machine's own readers take every generated file: the 2D kit's PCX decoder gives back
// the exact colour indices drawn, and the 3D kit reads every shape and texture with the
// vertex counts, nesting and frame counts the show relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "catalogue.h"
#include "content_test_support.h"
#include "kit2d/pcx.h"
#include "kit3d/kit_state.h"
#include "platform/kit3d.h"
#include "shapes.h"

using namespace content;
using namespace content_test;

namespace {

TEST(MachineReads, ThePcxDecoderGivesTheIndicesDrawn) {
    ASSERT_FALSE(generated_folder().empty()) << "the build has not generated the content";
    for (const PictureFile& file : picture_files()) {
        std::vector<uint8_t> bytes = read_bytes(generated_folder() + "/" + file.name);
        machine::pcx::PcxInfo info{};
        std::vector<uint8_t> indices;
        ASSERT_TRUE(machine::pcx::decode_pcx(bytes.data(), bytes.size(), &info, &indices)) << file.name;
        EXPECT_EQ(info.width, file.picture.image.width) << file.name;
        EXPECT_EQ(info.height, file.picture.image.height) << file.name;
        EXPECT_EQ(info.bits_per_pixel, 8) << file.name;
        EXPECT_EQ(indices, file.picture.image.pixels) << file.name;
    }
}

using KitReads = KitInGeneratedFolder;

TEST_F(KitReads, EveryShapeAndTheMorphFormsVertexForVertex) {
    for (const ShapeFile& file : shape_files()) {
        Shape shape = read_shape(file.name.c_str());
        EXPECT_NE(shape, Shape::none) << file.name;
        if (file.name == "s8b.rwx" || file.name == "s8c.rwx" || file.name == "s8.rwx") {
            EXPECT_EQ(shape_vertex_count(shape), int(file.model.root.vertices.size())) << file.name;
            EXPECT_LE(shape_vertex_count(shape), morph_vertex_limit) << file.name;
        }
        destroy_shape(shape);
    }
}

// The styling projects a texture onto each vertex along the axis its normal is nearest to
// (x when |x| is the largest, y when |y| is at least |x| and larger than |z|, else z). Every
// vertex of each facet of the cube must project along the facet's own axis, or the texture
// folds into frames and chevrons near the borders of the faces.
TEST_F(KitReads, EveryVertexOfTheCubesFacetsProjectsAlongTheFacetsAxis) {
    auto axis_of = [](double x, double y, double z) {
        x = std::fabs(x), y = std::fabs(y), z = std::fabs(z);
        return x > y && x > z ? 0 : y >= x && y > z ? 1 : 2;
    };
    Shape cube = read_shape("facet6.rwx");
    ASSERT_NE(cube, Shape::none);
    const auto& data = *machine::kit3d::kit().shapes.get(int32_t(cube));
    int folded = 0;
    for (const auto& polygon : data.polygons) {
        const int32_t* index = data.indices.data() + polygon.first;
        const auto &a = data.positions[size_t(index[0])], &b = data.positions[size_t(index[1])],
                   &c = data.positions[size_t(index[2])];
        const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const int facet_axis = axis_of(e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                       e1[0] * e2[1] - e1[1] * e2[0]);
        for (int i = 0; i < polygon.count; ++i) {
            FixedReal n[3];
            get_vertex_normal(cube, index[i] + 1, n);
            folded += axis_of(n[0], n[1], n[2]) != facet_axis;
        }
    }
    EXPECT_EQ(data.polygons.size(), 54u);
    EXPECT_EQ(folded, 0) << "facet corners projected along another axis than their facet's";
    destroy_shape(cube);
}

TEST_F(KitReads, TheRingsAreAChainOfFourFirstChildren) {
    Shape rings = read_shape("5rings.rwx");
    ASSERT_NE(rings, Shape::none);
    Shape level = rings;
    for (int depth = 1; depth <= 4; ++depth) {
        level = first_child_shape(level);
        ASSERT_NE(level, Shape::none) << "no ring at depth " << depth;
        EXPECT_GT(shape_vertex_count(level), 0) << depth;
    }
    EXPECT_EQ(first_child_shape(level), Shape::none);
    destroy_shape(rings);
}

TEST_F(KitReads, EveryTextureWithItsFrames) {
    for (const TextureFile& file : texture_files()) {
        Texture texture = read_texture(file.name.c_str());
        ASSERT_NE(texture, Texture::none) << file.name;
        EXPECT_EQ(texture_frame_count(texture), file.frames) << file.name;
        destroy_texture(texture);
    }
}

}  // namespace
