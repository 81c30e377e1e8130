// Loading the 2D assets: every picture drawn on the black screen and read back, the random
// choices in their places, the palettes, the intro pair and the animations.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "machine_reset.h"
#include "pcx_writer.h"
#include "platform/rtl.h"
#include "temp_folder.h"

#include <unistd.h>
#include "dos/rtl_state.h"

namespace {

// Each picture file is one colour, so a slot's pixels name the file it came from.
const std::map<std::string, uint8_t> picture_colours = {
    {"texbg00.pcx", 1}, {"texbg04.pcx", 2}, {"texbg05.pcx", 3},  {"texbg07.pcx", 4}, {"texbg08.pcx", 5},
    {"texbg09.pcx", 6}, {"raveb1.pcx", 11}, {"raveb2.pcx", 12},  {"raveb3.pcx", 13}, {"ravbg1.pcx", 21},
    {"ravbg3.pcx", 23}, {"ravbg4.pcx", 24}, {"ravbg5.pcx", 25},  {"ravbg6.pcx", 26}, {"ravbg7.pcx", 27},
    {"ravbg8.pcx", 28}, {"ravbg9.pcx", 29}, {"pln_flr.pcx", 40},
};
// The order fixes the ids handed out by file_id: 101 and 102 for the floors, 103 to 108 for
// ravepal1 to ravepal6, 109 to 112 for tmbg07 to tmbg10.
const char* const palette_files[] = {"pln_flrb.pcx", "pln_flrc.pcx", "ravepal1.pcx", "ravepal2.pcx",
                                     "ravepal3.pcx", "ravepal4.pcx", "ravepal5.pcx", "ravepal6.pcx",
                                     "tmbg07.pcx",   "tmbg08.pcx",   "tmbg09.pcx",   "tmbg10.pcx"};
// Neighbours form a pair: pair 0 is entries 0 and 1, pair 1 is 2 and 3, pair 2 is 4 and 5.
const char* const intro_files[6] = {"70sgurl.pcx", "70shed.pcx",   "vulture.pcx",
                                    "monster.pcx", "stupveg1.pcx", "stupveg2.pcx"};

// Colour i of the file numbered id: (i, id, 255 - i).
std::vector<uint8_t> palette_of(int id) {
    std::vector<uint8_t> rgb(768);
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = uint8_t(i);
        rgb[3 * i + 1] = uint8_t(id);
        rgb[3 * i + 2] = uint8_t(255 - i);
    }
    return rgb;
}

// What the loader should give for palette_of's bytes: each component times 256. Id 103, colour 51
// gives (13056, 26368, 52224).
PaletteEntry file_colour(int id, int i) {
    return PaletteEntry{uint16_t(i * 256), uint16_t(id * 256), uint16_t((255 - i) * 256)};
}

bool equal(const PaletteEntry& a, const PaletteEntry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Numbers the files that carry a palette block. Zero means the file has none, which
// write_catalogue uses as its test; pln_flr.pcx has its own case because it is listed among the
// pictures.
int file_id(const std::string& name) {
    if (name == "pln_flr.pcx") return 100;
    for (int i = 0; i < 12; ++i)
        if (name == palette_files[i]) return 101 + i;
    return 0;
}

void write_catalogue() {
    // Full-screen pictures, so that the last row and column can be checked as well as the first.
    for (const auto& [name, colour] : picture_colours) {
        PcxPicture p;
        p.width = 320;
        p.height = 200;
        p.colour = colour;
        if (file_id(name)) p.palette_rgb = palette_of(file_id(name));
        write_bytes(name, pcx_bytes(p));
    }
    for (const char* name : palette_files) {
        PcxPicture p;
        p.palette_rgb = palette_of(file_id(name));
        write_bytes(name, pcx_bytes(p));
    }
    // Each intro file gets its own colour, 60 to 65, so that their bytes differ and intro_pair_of
    // can tell them apart.
    for (int i = 0; i < 6; ++i) {
        PcxPicture p;
        p.colour = uint8_t(60 + i);
        write_bytes(intro_files[i], pcx_bytes(p));
    }
    // Sixteen bytes hold the longest name, "2gurl18.pcx", with its terminator.
    char name[16];
    for (int i = 1; i <= 18; ++i) {
        std::snprintf(name, sizeof name, "2gurl%02d.pcx", i);
        write_bytes(name, pcx_bytes(PcxPicture{}));
        std::snprintf(name, sizeof name, "elbo%02d.pcx", i);
        write_bytes(name, pcx_bytes(PcxPicture{}));
    }
}

// A picture is a header followed by rows 324 bytes apart, four more than the 320 visible columns.
// Row 199, column 319 lies 199 * 324 + 319 = 64795 bytes past the header.
uint8_t pixel(const uint8_t* picture, int row, int column) {
    return picture[sizeof(PictureImageHeader) + row * 324 + column];
}

struct Choices {
    // The colour read from each of the first three background slots, which names the file through
    // picture_colours.
    std::array<uint8_t, 3> backgrounds;
    int intro_pair;
    bool operator==(const Choices&) const = default;
};

// Compares the loaded bytes with the first file of each pair, so vulture.pcx gives 1. An empty
// slot or unknown content gives -1. Lengths are compared first to keep memcmp within both buffers.
int intro_pair_of(const WholeFile& first) {
    for (int pair = 0; pair < 3; ++pair) {
        std::vector<uint8_t> bytes = read_bytes(intro_files[2 * pair]);
        if (first.bytes && first.length == long(bytes.size()) &&
            std::memcmp(first.bytes, bytes.data(), bytes.size()) == 0)
            return pair;
    }
    return -1;
}

// Slots are cleared as they are released because this runs both at the start of load_at and in
// TearDown; a stale pointer would be released twice.
void release_pictures() {
    for (uint8_t*& p : background_images) heap_release(p), p = nullptr;
    for (uint8_t*& p : texture_backdrops) heap_release(p), p = nullptr;
    for (WholeFile& f : intro_pictures) heap_release(f.bytes), f = WholeFile{nullptr, 0};
    for (WholeFile& f : animation_bank_a) heap_release(f.bytes), f = WholeFile{nullptr, 0};
    for (WholeFile& f : animation_bank_b) heap_release(f.bytes), f = WholeFile{nullptr, 0};
}

class LoadPictures : public ::testing::Test {
protected:
    void SetUp() override { write_catalogue(); }
    void TearDown() override {
        release_pictures();
        close_2d_kit();
    }

    // One test may load many times, so the previous pictures and kit go first, before
    // restart_machine resets the run-time library. The camera exists before load_pictures because
    // the loading also fills its raster.
    Choices load_at(const std::string& time) {
        release_pictures();
        close_2d_kit();
        restart_machine("MODE13_TIME=" + time + "\n");
        EXPECT_EQ(open_2d_kit(320, 200, 8, 1), 0);
        open_3d_kit("DOS");
        show_camera = create_camera(320, 200);
        // Makes the first draw seed from the clock just set; without it the draws would not follow
        // the given seconds.
        seed_pending = 1;
        load_pictures();
        return Choices{
            {pixel(background_images[0], 0, 0), pixel(background_images[1], 0, 0), pixel(background_images[2], 0, 0)},
            intro_pair_of(intro_pictures[0])};
    }

    // Pads to two digits: 7 gives "09:41:07".
    static std::string seconds(int s) { return "09:41:" + std::string(s < 10 ? "0" : "") + std::to_string(s); }

    TempFolder folder{"mode13-assets", TempFolder::enter};
};

}  // namespace

TEST_F(LoadPictures, FillsEverySlotFromItsFileWhileTheScreenStaysBlack) {
    load_at("12:00:00");
    const char* backdrops[6] = {"texbg00.pcx", "texbg04.pcx", "texbg05.pcx",
                                "texbg07.pcx", "texbg08.pcx", "texbg09.pcx"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pixel(texture_backdrops[i], 0, 0), picture_colours.at(backdrops[i])) << i;
        // The far corner shows that the copy reached the last row and column, not just the start.
        EXPECT_EQ(pixel(texture_backdrops[i], 199, 319), picture_colours.at(backdrops[i])) << i;
    }
    EXPECT_EQ(pixel(background_images[3], 100, 100), picture_colours.at("pln_flr.pcx"));
    ASSERT_NE(camera_raster, nullptr);
    // The raster must be the camera's own picture, not a copy of it; the next line then compares
    // its content with background 0, padding bytes included, since 324 * 200 covers whole rows.
    EXPECT_EQ(camera_raster, get_camera_picture(show_camera));
    EXPECT_EQ(std::memcmp(camera_raster, background_images[0] + sizeof(PictureImageHeader), 324 * 200), 0);

    // The pictures carry palettes of their own, yet the displayed one must still be black in all
    // 256 entries after loading.
    PaletteEntry shown[256];
    read_palette_range(0, 255, shown);
    for (int c = 0; c < 256; ++c) EXPECT_TRUE(equal(shown[c], PaletteEntry{0, 0, 0})) << c;

    PaletteEntry* floors[3] = {floor_palette_a, floor_palette_b, floor_palette_c};
    for (int f = 0; f < 3; ++f) {
        int id = f == 0 ? 100 : 100 + f;
        // A floor palette takes 46 colours from file entries 210 to 255, then one more from file
        // entry 46, placed at index 46.
        for (int k = 0; k < 46; ++k) EXPECT_TRUE(equal(floors[f][k], file_colour(id, 210 + k))) << f << " " << k;
        EXPECT_TRUE(equal(floors[f][46], file_colour(id, 46))) << f;
    }
    // Steps of 51 sample entries 0, 51, 102, 153, 204 and 255, both ends included.
    for (int n = 0; n < 6; ++n)
        for (int i = 0; i < 256; i += 51) EXPECT_TRUE(equal(show_palettes[n][i], file_colour(103 + n, i)));
    // The working palette starts as a copy of the first show palette.
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(equal(working_palette[i], show_palettes[0][i])) << i;
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(equal(pan_palettes[n][7], file_colour(109 + n, 7))) << n;

    EXPECT_GE(intro_pair_of(intro_pictures[0]), 0);
    for (int i = 0; i < 18; ++i) {
        // The default 8 by 2 picture is a 128-byte header and one two-byte run for each row, 132
        // bytes.
        EXPECT_EQ(animation_bank_a[i].length, long(pcx_bytes(PcxPicture{}).size())) << i;
        EXPECT_NE(animation_bank_b[i].bytes, nullptr) << i;
    }
    EXPECT_EQ(open_file_count(), 0);
}

TEST_F(LoadPictures, TheSameSecondsMakeTheSameChoices) {
    Choices reference = load_at("12:00:17");
    EXPECT_EQ(load_at("03:33:17"), reference);
    EXPECT_EQ(load_at("21:05:17"), reference);
}

// Sixty loads cover each value the seconds can take, and so each seed that the time can give.
TEST_F(LoadPictures, TheSecondBackgroundNeverRepeatsTheFirstsDrawValue) {
    const uint8_t ravbg1 = picture_colours.at("ravbg1.pcx");
    for (int s = 0; s < 60; ++s) {
        Choices c = load_at(seconds(s));
        // Eight ravbg files exist for a draw described elsewhere as having nine values, so two
        // different draws may show the same picture. Equal colours are accepted for ravbg1.pcx
        // alone.
        EXPECT_TRUE(c.backgrounds[1] != c.backgrounds[2] || c.backgrounds[1] == ravbg1) << "seconds " << s;
        EXPECT_GE(c.backgrounds[0], 11);
        EXPECT_LE(c.backgrounds[0], 13);
    }
}

// The kit is opened before the library's reset, so that the injected heap failure falls on the
// picture buffer and not on the kit's own start-up.
TEST_F(LoadPictures, ARefusedPictureBufferEndsStartUp) {
    restart_machine("MODE13_FAULT=heap-fail=1\n");
    ASSERT_EQ(open_2d_kit(320, 200, 8, 1), 0);
    // The block runs in a child process, so its redirected output and its exit do not touch the
    // test program.
    EXPECT_EXIT(
        {
            dup2(2, 1);             // the message goes to standard output; the death test reads stderr
            machine::rtl::reset();  // the next allocation is the first picture buffer
            load_pictures();
        },
        ::testing::ExitedWithCode(1), "ERROR: Unable to malloc offscreen structures\n");
}
