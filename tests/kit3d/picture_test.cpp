// A lit, textured shape over a background, compared with a stored picture; and texture
// coordinates that wrap outside 0..1.
//
// The fixture is a binary PGM of the colour indices of the picture's middle 160 x 120.
// It was made by this test's own code and looked at (as a PNG through kit3d_render_png);
// to make it again after an intended change of the renderer, run the test with
// MODE13_WRITE_FIXTURES=1 and look at the new picture before committing it.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kit3d_fixture.h"
#include "picture_scene.h"

namespace {

constexpr int crop_x = 80, crop_y = 40, crop_width = 160, crop_height = 120;

std::string crop(const uint8_t* picture) {
    std::string pixels;
    for (int y = crop_y; y < crop_y + crop_height; ++y)
        pixels.append(reinterpret_cast<const char*>(picture + y * camera_picture_pitch + crop_x), crop_width);
    return pixels;
}

const std::string fixture_path = std::string(KIT3D_FIXTURES) + "/lit_textured_torus.pgm";
const std::string fixture_header = "P5\n160 120\n255\n";

}  // namespace

using PictureTest = Kit3dTest;

TEST_F(PictureTest, LitTexturedShapeMatchesTheStoredPicture) {
    open_3d_kit("DOS");
    PictureScene scene = build_picture_scene(1000);
    ASSERT_NE(scene.shape, Shape::none);
    paint_background(scene.camera);
    render_picture_frame(scene);
    std::string got = crop(get_camera_picture(scene.camera));
    if (std::getenv("MODE13_WRITE_FIXTURES")) {
        std::ofstream(fixture_path, std::ios::binary) << fixture_header << got;
        GTEST_SKIP() << "wrote " << fixture_path;
    }
    std::ifstream in(fixture_path, std::ios::binary);
    ASSERT_TRUE(in) << "no fixture at " << fixture_path;
    std::stringstream stored;
    stored << in.rdbuf();
    ASSERT_EQ(stored.str().substr(0, fixture_header.size()), fixture_header);
    std::string want = stored.str().substr(fixture_header.size());
    ASSERT_EQ(want.size(), got.size());
    int differing = 0;
    for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
    EXPECT_EQ(differing, 0) << "of " << got.size() << " pixels";
    // The shape covers a good part of the crop and the background shows around it.
    std::string background = got;
    paint_background(scene.camera);
    background = crop(get_camera_picture(scene.camera));
    int shape_pixels = 0;
    for (size_t i = 0; i < got.size(); ++i) shape_pixels += got[i] != background[i];
    EXPECT_GT(shape_pixels, int(got.size()) / 5);
    EXPECT_LT(shape_pixels, int(got.size()) * 9 / 10);
}

TEST_F(PictureTest, TextureCoordinatesWrap) {
    open_3d_kit("DOS");
    PictureScene scene = build_picture_scene(200);
    auto& shape = *machine::kit3d::kit().shapes.get(int32_t(scene.shape));
    const auto original = shape.uvs;
    auto render_with = [&](float du, float dv) {
        for (size_t i = 0; i < original.size(); ++i) shape.uvs[i] = {original[i][0] + du, original[i][1] + dv};
        std::memset(get_camera_picture(scene.camera), 0, 200 * camera_picture_pitch);
        begin_camera_update(scene.camera);
        render_scene(scene.scene);
        end_camera_update(scene.camera);
        return crop(get_camera_picture(scene.camera));
    };
    auto differing = [](const std::string& a, const std::string& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };
    std::string once = render_with(0, 0);
    int shape_pixels = 0;
    for (char c : once) shape_pixels += c != 0;
    ASSERT_GT(shape_pixels, 1000);
    // Whole turns, some negative, show the same picture but for the rounding of a few texel
    // boundaries; a sixteenth of a turn (half a check) shows another one.
    for (auto [du, dv] : {std::pair{3.0f, -2.0f}, {-5.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << du << "," << dv);
        EXPECT_LT(differing(once, render_with(du, dv)), shape_pixels / 100);
    }
    EXPECT_GT(differing(once, render_with(0.0625f, 0)), shape_pixels / 4);
}

// Polygons that share vertices but not reflectances each show their own: every pixel is the
// one that the shape shows with all its polygons reflecting as the one drawn there does.
TEST_F(PictureTest, PolygonsSharingVerticesShowTheirOwnReflectances) {
    open_3d_kit("DOS");
    PictureScene scene = build_picture_scene(1000);
    auto& polygons = machine::kit3d::kit().shapes.get(int32_t(scene.shape))->polygons;
    ASSERT_EQ(polygons.front().material.light, light_vertex);
    auto render = [&](float odd_diffuse, float even_diffuse) {
        for (size_t k = 0; k < polygons.size(); ++k) polygons[k].material.diffuse = k % 2 ? odd_diffuse : even_diffuse;
        std::memset(get_camera_picture(scene.camera), 0, 200 * camera_picture_pitch);
        begin_camera_update(scene.camera);
        render_scene(scene.scene);
        end_camera_update(scene.camera);
        return crop(get_camera_picture(scene.camera));
    };
    const std::string bright = render(0.7f, 0.7f), dim = render(0.2f, 0.2f), mixed = render(0.2f, 0.7f);
    int as_bright = 0, as_dim = 0, neither = 0;
    for (size_t i = 0; i < mixed.size(); ++i) {
        if (bright[i] == dim[i]) continue;
        as_bright += mixed[i] == bright[i];
        as_dim += mixed[i] == dim[i];
        neither += mixed[i] != bright[i] && mixed[i] != dim[i];
    }
    EXPECT_EQ(neither, 0);
    EXPECT_GT(as_bright, 1000);
    EXPECT_GT(as_dim, 1000);
}
