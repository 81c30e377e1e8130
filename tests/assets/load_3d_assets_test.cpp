// Loading the 3D assets: the light, the spline, the shapes and textures with their random
// choices, the morph targets, the styling and the reflectances.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "assets/assets.h"
#include "kit3d/kit_state.h"
#include "machine_reset.h"
#include "pcx_writer.h"
#include "scenes/shape_motion.h"
#include "temp_folder.h"

namespace {

using machine::kit3d::kit;

// A script of one triangle fan with this many vertices, so that a shape's vertex count names
// the file it came from.
void write_shape(const std::string& name, int vertices) {
    // The y value alternates between -0.5 and 0.5 while x grows by 0.1, so the vertices are
    // distinct points, not copies of one another.
    std::ostringstream script;
    script << "ModelBegin\n";
    for (int v = 0; v < vertices; ++v) script << "Vertex " << 0.1 * v << ' ' << (v % 2 ? 0.5 : -0.5) << " 0\n";
    script << "Polygon " << vertices;
    // The polygon line numbers its vertices from 1, so three vertices give "Polygon 3 1 2 3".
    for (int v = 1; v <= vertices; ++v) script << ' ' << v;
    script << "\nModelEnd\n";
    std::ofstream(name) << script.str();
}

// An 8-bit BMP of square frames stacked from the top, so that a texture's frame width names
// the file it came from.
void write_texture(const std::string& name, int width, int frames) {
    // Frames are square, so four pixels wide with ten frames gives a picture 4 by 40.
    int height = width * frames;
    // BMP rows are padded to a multiple of four bytes; a width of 6 would take 8 bytes. The widths
    // used below are multiples of four already.
    int row = (width + 3) & ~3;
    // Pixels start after the 14-byte file header, the 40-byte info header and 256 palette entries
    // of four bytes: 1078 in all.
    int offset = 14 + 40 + 1024;
    std::vector<uint8_t> b(offset + row * height, 0);
    // BMP numbers are little-endian, so the lowest byte goes first whatever the byte order of the
    // host.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, uint32_t(offset));
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    b[26] = 1;
    b[28] = 8;
    put32(46, 256);
    // Palette entry i is the grey (i, i, i); its fourth byte stays zero from the vector's initial
    // fill.
    for (int i = 0; i < 256; ++i) b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = uint8_t(i);
    write_bytes(name, b);
}

// The order of names matters: the position in this table is what load_at recovers from the width
// of the loaded texture, through 4 * (i + 1).
const char* const texture2_files[7] = {"tex91.bmp",  "tex181.bmp", "tex161.bmp", "tex171.bmp",
                                       "tex151.bmp", "tex131.bmp", "tex101.bmp"};
const char* const texture3_files[6] = {"machinrw.bmp", "rtexan10.bmp", "bumptext.bmp",
                                       "cylitext.bmp", "eyecube2.bmp", "tornadrw.bmp"};
// Positions in these two shape tables become vertex counts, 10 + i and 20 + i, so the two ranges
// cannot be confused.
const char* const shape2_files[3] = {"spikball.rwx", "ravspik1.rwx", "ravspik2.rwx"};
const char* const shape4_files[3] = {"hexlog1.rwx", "hexlog2.rwx", "hexlog3.rwx"};

void write_catalogue() {
    write_shape("5rings.rwx", 3);
    write_shape("s8b.rwx", 4);
    write_shape("s8c.rwx", 4);
    write_shape("s8.rwx", 4);
    write_shape("facet6.rwx", 6);
    for (int i = 0; i < 3; ++i) write_shape(shape2_files[i], 10 + i);
    for (int i = 0; i < 3; ++i) write_shape(shape4_files[i], 20 + i);
    write_texture("tex111.bmp", 4, 1);
    write_texture("check.bmp", 8, 1);
    for (int i = 0; i < 7; ++i) write_texture(texture2_files[i], 4 * (i + 1), 1);
    // Ten frames each: the first test expects slot 3 to stand at frame 9, the last when counting
    // from 0.
    for (int i = 0; i < 6; ++i) write_texture(texture3_files[i], 4 * (i + 1), 10);
    write_texture("rtexan.bmp", 4, 6);
}

// The slot must have been filled by a load first, since the looked-up pointer is dereferenced
// without a check.
const machine::kit3d::ShapeData& shape(int slot) { return *kit().shapes.get(int32_t(shape_table[slot])); }
const machine::kit3d::TextureData& texture(int slot) { return *kit().textures.get(int32_t(texture_table[slot])); }

// Positions in the four file tables, not slot numbers. The defaulted comparison covers all four,
// so two loads are equal when they picked the same files.
struct Choices {
    int texture2, texture3, shape2, shape4;
    bool operator==(const Choices&) const = default;
};

class LoadShapesAndTextures : public ::testing::Test {
protected:
    void SetUp() override { write_catalogue(); }

    // The clock is set and the kit emptied before loading, so that the draws depend on the given
    // time and the slots hold this load's assets.
    Choices load_at(const std::string& time) {
        restart_machine("MODE13_TIME=" + time + "\n");
        machine::kit3d::reset_kit();
        open_3d_kit("DOS");
        load_shapes_and_textures();
        // Undoes the sizes given by write_catalogue: a slot 2 texture 12 wide gives 12 / 4 - 1 =
        // 2, tex161.bmp, and a slot 2 shape with 11 vertices gives 1, ravspik1.rwx.
        return Choices{texture(2).width / 4 - 1, texture(3).width / 4 - 1, int(shape(2).positions.size()) - 10,
                       int(shape(4).positions.size()) - 20};
    }

    // A fixture member is constructed before SetUp runs, so the bare names written there land in
    // the temporary folder.
    TempFolder folder{"mode13-assets", TempFolder::enter};
};

}  // namespace

TEST_F(LoadShapesAndTextures, FillsEverySlotAndStylesTheShapes) {
    Choices c = load_at("12:00:00");
    EXPECT_GE(c.texture2, 0);
    EXPECT_LT(c.texture2, 7);
    EXPECT_GE(c.texture3, 0);
    EXPECT_LT(c.texture3, 6);
    EXPECT_GE(c.shape2, 0);
    EXPECT_LT(c.shape2, 3);
    EXPECT_GE(c.shape4, 0);
    EXPECT_LT(c.shape4, 3);

    // ASSERT stops the test here if the light is absent, before the next line dereferences it; the
    // spline below is guarded the same way.
    ASSERT_NE(kit().lights.get(int32_t(scene_light)), nullptr);
    EXPECT_FLOAT_EQ(kit().lights.get(int32_t(scene_light))->position.y, 10.0f);
    ASSERT_NE(kit().splines.get(int32_t(flight_spline)), nullptr);
    EXPECT_EQ(kit().splines.get(int32_t(flight_spline))->points.size(), 4u);
    EXPECT_DOUBLE_EQ(shape(0).modelling.m[2][3], -100.0);

    EXPECT_EQ(texture(0).width, 4);
    EXPECT_EQ(texture(1).width, 8);
    EXPECT_EQ(texture(3).frame, 9);
    EXPECT_EQ(texture(3).step, 0);  // styled onto shape 3
    EXPECT_EQ(texture(4).step, 1);

    // Matches the four vertices written to s8b.rwx, s8c.rwx and s8.rwx.
    EXPECT_EQ(morph_vertex_count, 4);
    EXPECT_EQ(shape(3).positions.size(), 6u);
    // Entry 0 is filler so that the index equals the shape slot. Shape 3 wears texture slot 3, and
    // the other three wear slot 0.
    const int32_t worn[5] = {0, int32_t(texture_table[0]), int32_t(texture_table[0]), int32_t(texture_table[3]),
                             int32_t(texture_table[0])};
    for (int s = 1; s <= 4; ++s) {
        // Each shape file holds one polygon, so polygon 0 stands for the whole shape; at() throws
        // if the load produced none.
        const auto& m = shape(s).polygons.at(0).material;
        EXPECT_EQ(m.texture, worn[s]) << s;
        EXPECT_EQ(m.geometry, geometry_solid) << s;
        EXPECT_NEAR(m.ambient, 0.5f, 1e-4) << s;
        EXPECT_NEAR(m.diffuse, 0.6f, 1e-4) << s;
        EXPECT_NEAR(m.specular, 0.7f, 1e-4) << s;
    }
}

// Hour and minute differ while the seconds stay at 42, so a choice that took in more of the time
// could show up as a difference.
TEST_F(LoadShapesAndTextures, TheSameSecondsMakeTheSameChoices) {
    Choices reference = load_at("12:00:42");
    EXPECT_EQ(load_at("01:17:42"), reference);
    EXPECT_EQ(load_at("19:59:42"), reference);
}
