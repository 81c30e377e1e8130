// The 2D half of the catalogue: pictures drawn on the (black) screen and read back into
// buffers, the palettes, the intro pictures and the two animations.
#include <cstdio>
#include <cstring>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "platform/rtl.h"

namespace {

constexpr int picture_width = 324;
constexpr int picture_rows = 200;
constexpr long picture_pixel_bytes = long{picture_width} * picture_rows;
constexpr long picture_header_bytes = sizeof(PictureImageHeader);

const char* const texture_backdrop_files[6] = {"texbg00.pcx", "texbg04.pcx", "texbg05.pcx",
                                               "texbg07.pcx", "texbg08.pcx", "texbg09.pcx"};
const char* const first_background_files[3] = {"raveb1.pcx", "raveb2.pcx", "raveb3.pcx"};
// Values 0 and 1 both name "ravbg1.pcx": it is chosen twice as often as the others.
const char* const background_files[9] = {"ravbg1.pcx", "ravbg1.pcx", "ravbg3.pcx", "ravbg4.pcx", "ravbg5.pcx",
                                         "ravbg6.pcx", "ravbg7.pcx", "ravbg8.pcx", "ravbg9.pcx"};
const char* const intro_pairs[3][2] = {{"70sgurl.pcx", "70shed.pcx"},
                                       {"vulture.pcx", "monster.pcx"},
                                       {"stupveg1.pcx", "stupveg2.pcx"}};
const char* const floor_palette_files[3] = {"pln_flr.pcx", "pln_flrb.pcx", "pln_flrc.pcx"};
PaletteEntry* const floor_palettes[3] = {floor_palette_a, floor_palette_b, floor_palette_c};

uint8_t* allocate_picture_buffer(long size) {
    auto* buffer = static_cast<uint8_t*>(heap_allocate(static_cast<size_t>(size)));
    if (!buffer) {
        print_out("ERROR: Unable to malloc offscreen structures\n");
        exit_program(1);
    }
    return buffer;
}

// Draws the file on the screen and reads the picture rectangle back into the buffer.
void load_picture(const char* name, uint8_t* buffer) {
    draw_pcx_file(name, nullptr, nullptr);
    read_image(picture_rect, buffer);
}

void read_numbered_frames(WholeFile* bank, const char* stem) {
    char name[16];
    for (int i = 0; i < 18; ++i) {
        std::snprintf(name, sizeof name, "%s%02d.pcx", stem, i + 1);
        load_animation_frame(bank, i, name);
    }
}

}  // namespace

void load_pictures() {
    for (PaletteEntry& entry : output_palette) entry = PaletteEntry{0, 0, 0};
    write_palette_range(0, 255, output_palette);

    // Every copy out of a picture relies on its 200 full rows, whatever the kit reports.
    set_rectangle(&picture_rect, 0, 0, picture_width, picture_rows);
    long size = image_size(picture_rect);
    if (size < picture_header_bytes + picture_pixel_bytes) size = picture_header_bytes + picture_pixel_bytes;
    for (uint8_t*& buffer : background_images) buffer = allocate_picture_buffer(size);
    for (uint8_t*& buffer : texture_backdrops) buffer = allocate_picture_buffer(size);

    for (int i = 0; i < 6; ++i) load_picture(texture_backdrop_files[i], texture_backdrops[i]);
    load_picture(first_background_files[random_below(3)], background_images[0]);
    int second = random_below(9);
    load_picture(background_files[second], background_images[1]);
    load_picture(background_files[random_below_except(9, second)], background_images[2]);
    load_picture("pln_flr.pcx", background_images[3]);

    // The first frame's backdrop.
    camera_raster = get_camera_picture(show_camera);
    if (camera_raster) {
        std::memcpy(camera_raster, background_images[0] + picture_header_bytes,
                    static_cast<size_t>(picture_pixel_bytes));
    }

    for (int i = 0; i < 3; ++i) read_pcx_palette(floor_palette_files[i], floor_palettes[i]);
    char name[16];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "ravepal%d.pcx", i + 1);
        read_pcx_palette(name, show_palettes[i]);
    }
    std::memcpy(working_palette, show_palettes[0], sizeof working_palette);
    // Entry k of a floor palette is shown as display colour 210 + k.
    for (PaletteEntry* palette : floor_palettes) {
        for (int k = 0; k < 46; ++k) palette[k] = palette[210 + k];
    }

    int pair = random_below(3);
    load_intro_picture(0, intro_pairs[pair][0]);
    load_intro_picture(1, intro_pairs[pair][1]);

    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "tmbg%02d.pcx", i + 7);
        read_pcx_palette(name, pan_palettes[i]);
    }
    read_numbered_frames(animation_bank_a, "2gurl");
    read_numbered_frames(animation_bank_b, "elbo");
}
