// Every picture and texture the generator writes, decoded by ImageMagick, gives exactly the
// pixels and colours the generator drew, at the size it meant.
#include <gtest/gtest.h>

#include "catalogue.h"
#include "content_test_support.h"
#include "pcx_writer.h"
#include "temp_folder.h"

using namespace content;
using namespace content_test;

namespace {

// Decodes a file to 8-bit RGB with ImageMagick and compares it with the picture's pixels
// seen through its palette.
void expect_decodes_to(const std::string& path, const IndexedPicture& picture) {
    bool ok = false;
    std::string size = run_command("identify -format '%w %h' '" + path + "'", &ok);
    ASSERT_TRUE(ok) << path;
    EXPECT_EQ(size, std::to_string(picture.image.width) + " " + std::to_string(picture.image.height)) << path;
    std::string rgb = run_command("convert '" + path + "' -depth 8 rgb:-", &ok);
    ASSERT_TRUE(ok) << path;
    ASSERT_EQ(rgb.size(), picture.image.pixels.size() * 3) << path;
    size_t mismatches = 0, first = 0;
    for (size_t i = 0; i < picture.image.pixels.size(); ++i) {
        const Rgb& c = picture.palette[picture.image.pixels[i]];
        if (uint8_t(rgb[3 * i]) != c.r || uint8_t(rgb[3 * i + 1]) != c.g || uint8_t(rgb[3 * i + 2]) != c.b) {
            if (mismatches++ == 0) first = i;
        }
    }
    EXPECT_EQ(mismatches, 0u) << path << ": first wrong pixel at x " << first % picture.image.width << ", y "
                              << first / picture.image.width;
}

class GeneratedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_program("convert") || !have_program("identify")) GTEST_SKIP() << "ImageMagick is not installed";
        ASSERT_FALSE(generated_folder().empty()) << "the build has not generated the content";
    }
};

TEST_F(GeneratedFiles, EveryPcxDecodesToTheIntendedPixelsAndPalette) {
    for (const PictureFile& file : picture_files())
        expect_decodes_to(generated_folder() + "/" + file.name, file.picture);
}

TEST_F(GeneratedFiles, EveryBmpDecodesToTheIntendedPixelsAndPalette) {
    for (const TexturePicture& texture : texture_pictures())
        expect_decodes_to(generated_folder() + "/" + texture.file.name, texture.picture);
}

TEST(PcxWriter, OddWidthsRunsAndHighBytesSurviveDecoding) {
    if (!have_program("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    IndexedPicture picture;
    picture.image = Image(131, 5);
    for (int i = 0; i < 256; ++i) picture.palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 131; ++x)
            // Long runs of a byte above 0xBF, single bytes that need a count, and plain ones.
            picture.image.at(x, y) = uint8_t(y == 0 ? 0xC5 : y == 1 ? (x * 37) : y == 2 ? 0xFF - x % 3 : x / 20);
    TempFolder folder("mode13-pcx");
    std::string path = folder.file("odd.pcx");
    ASSERT_TRUE(write_pcx(path, picture));
    expect_decodes_to(path, picture);
}

TEST_F(GeneratedFiles, TexturesAreSquareFramesOfTheCataloguedCounts) {
    for (const TexturePicture& texture : texture_pictures()) {
        const TextureFile& f = texture.file;
        EXPECT_TRUE(f.size == 64 || f.size == 128) << f.name;
        EXPECT_EQ(texture.picture.image.width, f.size) << f.name;
        EXPECT_EQ(texture.picture.image.height, f.size * f.frames) << f.name;
        int expected_frames = f.name == "rtexan.bmp" ? 6 : 1;
        for (const char* animated :
             {"machinrw.bmp", "rtexan10.bmp", "bumptext.bmp", "cylitext.bmp", "eyecube2.bmp", "tornadrw.bmp"})
            if (f.name == animated) expected_frames = 10;
        EXPECT_EQ(f.frames, expected_frames) << f.name;
        // Only the kit's own colours, so matching them to the kit's palette changes nothing.
        for (uint8_t c : texture.picture.image.pixels) {
            ASSERT_GE(c, 1) << f.name;
            ASSERT_LE(c, 209) << f.name;
        }
    }
}

TEST_F(GeneratedFiles, TheWholeCatalogueIsWritten) {
    const char* const names[] = {
        "5rings.rwx",   "s8b.rwx",      "s8c.rwx",      "s8.rwx",       "spikball.rwx", "ravspik1.rwx", "ravspik2.rwx",
        "facet6.rwx",   "hexlog1.rwx",  "hexlog2.rwx",  "hexlog3.rwx",  "tex111.bmp",   "check.bmp",    "tex91.bmp",
        "tex181.bmp",   "tex161.bmp",   "tex171.bmp",   "tex151.bmp",   "tex131.bmp",   "tex101.bmp",   "machinrw.bmp",
        "rtexan10.bmp", "bumptext.bmp", "cylitext.bmp", "eyecube2.bmp", "tornadrw.bmp", "rtexan.bmp",   "texbg00.pcx",
        "texbg04.pcx",  "texbg05.pcx",  "texbg07.pcx",  "texbg08.pcx",  "texbg09.pcx",  "raveb1.pcx",   "raveb2.pcx",
        "raveb3.pcx",   "ravbg1.pcx",   "ravbg3.pcx",   "ravbg4.pcx",   "ravbg5.pcx",   "ravbg6.pcx",   "ravbg7.pcx",
        "ravbg8.pcx",   "ravbg9.pcx",   "pln_flr.pcx",  "pln_flrb.pcx", "pln_flrc.pcx", "70sgurl.pcx",  "70shed.pcx",
        "vulture.pcx",  "monster.pcx",  "stupveg1.pcx", "stupveg2.pcx", "ravepal1.pcx", "ravepal2.pcx", "ravepal3.pcx",
        "ravepal4.pcx", "ravepal5.pcx", "ravepal6.pcx", "tmbg07.pcx",   "tmbg08.pcx",   "tmbg09.pcx",   "tmbg10.pcx",
        "dl_back.pcx",  "mode13.cue",   "mode13.bin"};
    for (const char* name : names) EXPECT_FALSE(read_bytes(generated_folder() + "/" + name).empty()) << name;
    for (int i = 1; i <= 18; ++i) {
        char a[16], b[16];
        std::snprintf(a, sizeof a, "2gurl%02d.pcx", i);
        std::snprintf(b, sizeof b, "elbo%02d.pcx", i);
        EXPECT_FALSE(read_bytes(generated_folder() + "/" + a).empty()) << a;
        EXPECT_FALSE(read_bytes(generated_folder() + "/" + b).empty()) << b;
    }
}

TEST(Pictures, TheSameGeneratorGivesTheSameBytes) {
    std::vector<PictureFile> first = picture_files(), second = picture_files();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(encode_pcx(first[i].picture), encode_pcx(second[i].picture)) << first[i].name;
}

}  // namespace
