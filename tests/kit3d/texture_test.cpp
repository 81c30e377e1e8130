// Textures: the BMP corpus, frames stacked in tall pictures, the frame rules, and colours
// matched to the kit's palette.
#include <filesystem>

#include "kit3d/kit_palette.h"
#include "kit3d_fixture.h"
#include "platform/rtl.h"

using machine::kit3d::kit;

using TextureTest = Kit3dTest;

// Folder g must be read and folder b refused, while q only has to be survived. Without the corpus
// directory the test is skipped, not failed.
TEST_F(TextureTest, CorpusGoodFilesReadAndBadOnesAreRefused) {
    std::filesystem::path corpus = std::filesystem::path(MODE13_CORPUS) / "bmp";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    // The corpus path has to be absolute, because the folders are still opened through it after
    // the working directory has changed.
    std::filesystem::current_path(corpus);
    int good = 0, bad = 0;
    for (const char* folder : {"g", "b", "q"})
        for (const auto& entry : std::filesystem::directory_iterator(corpus / folder)) {
            std::filesystem::current_path(entry.path().parent_path());
            std::string name = entry.path().filename().string();
            SCOPED_TRACE(std::string(folder) + "/" + name);
            Texture t = read_texture(name.c_str());  // questionable files may go either way
            if (folder[0] == 'g') {
                ++good;
                ASSERT_NE(t, Texture::none);
                const auto* d = kit().textures.get(int32_t(t));
                EXPECT_GT(d->width, 0);
                // The height is that of one frame, and the frames lie end to end at a byte a
                // pixel: a 4 x 12 picture gives 4 * 4 * 3 = 48 bytes.
                EXPECT_EQ(d->pixels.size(), size_t(d->width) * d->height * d->frame_count);
                for (uint8_t p : d->pixels) ASSERT_LE(p, machine::kit3d::last_ramp_colour);
            } else if (folder[0] == 'b') {
                ++bad;
                EXPECT_EQ(t, Texture::none);
            }
        }
    // Empty folders would otherwise let the loop pass without checking a single file.
    EXPECT_GT(good, 0);
    EXPECT_GT(bad, 0);
    // Refused files must be closed as well as accepted ones.
    EXPECT_EQ(open_file_count(), 0);
}

TEST_F(TextureTest, TallPictureHoldsSquareFramesFromTheTop) {
    // 4 x 12: three frames; frame k is filled with palette entry k.
    std::vector<uint8_t> pixels(4 * 12);
    // A 4 x 4 frame takes 16 pixels, so pixels 0 to 15 get index 0, 16 to 31 index 1 and 32 to 47
    // index 2.
    for (int i = 0; i < 48; ++i) pixels[i] = uint8_t(i / 16);
    write_file("frames.bmp", make_bmp8(4, 12, pixels, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
    Texture t = read_texture("frames.bmp");
    ASSERT_EQ(texture_frame_count(t), 3);
    const auto* d = kit().textures.get(int32_t(t));
    EXPECT_EQ(d->width, 4);
    EXPECT_EQ(d->height, 4);
    const auto& palette = machine::kit3d::kit_palette();
    for (int frame = 0; frame < 3; ++frame) {
        set_texture_frame(t, frame);
        // frame_pixels follows the frame just set. Each frame is one flat colour, so offset 5 (row
        // 1, column 1) is as good as another.
        uint8_t index = kit().textures.get(int32_t(t))->frame_pixels()[5];
        // The frame's colour is matched to a kit colour of the same dominant component.
        int strongest = 0;
        for (int c = 1; c < 3; ++c)
            if (palette[index][c] > palette[index][strongest]) strongest = c;
        EXPECT_EQ(strongest, frame);
    }
}

TEST_F(TextureTest, FrameRules) {
    write_file("f.bmp", make_bmp8(2, 8, std::vector<uint8_t>(16, 0), {{9, 9, 9}}));
    Texture t = read_texture("f.bmp");
    ASSERT_EQ(texture_frame_count(t), 4);
    set_texture_frame(t, 3);
    EXPECT_EQ(get_texture_frame(t), 3);
    for (int refused : {4, 9, -1}) {
        set_texture_frame(t, refused);
        EXPECT_EQ(get_texture_frame(t), 3) << refused;
    }
    // frame = (frame + step) mod count, for steps forward, back and past the count.
    const struct { int step, want; } steps[] = {{1, 0}, {0, 0}, {3, 3}, {-1, 2}, {9, 3}, {-6, 1}};
    // Each row starts from the frame the row before left, so their order matters. From frame 3: 3
    // + 1 = 4 gives 0, then 0, 3, 2, then 2 + 9 = 11 gives 3, and 3 - 6 = -3 gives 1. C++'s %
    // alone would leave that last one at -3.
    for (const auto& s : steps) {
        set_texture_frame_step(t, s.step);
        advance_texture_frame(t);
        EXPECT_EQ(get_texture_frame(t), s.want) << s.step;
    }
    // A texture of no frames and the empty handle: nothing happens.
    set_texture_frame_step(Texture::none, 1);
    advance_texture_frame(Texture::none);
    EXPECT_EQ(texture_frame_count(Texture::none), 0);
    destroy_texture(t);
    advance_texture_frame(t);
    // The last live frame was 1, so the 0 comes from the handle being dead.
    EXPECT_EQ(get_texture_frame(t), 0);
}

TEST_F(TextureTest, TruncatedAndCorruptPicturesAreRefused) {
    // Two palette entries allow the indices 0 and 1, which makes the pixel value 2 in the third
    // case the first one out of range.
    std::string good = make_bmp8(8, 8, std::vector<uint8_t>(64, 1), {{0, 0, 0}, {255, 255, 255}});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the pixels", good.substr(0, good.size() - 10)},
        {"cut in the header", good.substr(0, 30)},
        {"index past the palette", make_bmp8(8, 8, std::vector<uint8_t>(64, 2), {{0, 0, 0}, {255, 255, 255}})},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        write_file("x.bmp", c.bytes);
        EXPECT_EQ(read_texture("x.bmp"), Texture::none) << c.what;
    }
    // The undamaged bytes are read under the same name, which shows that the damage caused the
    // refusals and that they do not affect a later read.
    write_file("x.bmp", good);
    EXPECT_NE(read_texture("x.bmp"), Texture::none);
    EXPECT_EQ(read_texture("missing.bmp"), Texture::none);
}
