// The catalogue of generated files and the writing of all of them.
#include "catalogue.h"

#include <cstdio>

#include "backgrounds.h"
#include "bmp_writer.h"
#include "intro_pictures.h"
#include "music/score.h"
#include "ogg_disc.h"
#include "palettes.h"
#include "pcx_writer.h"
#include "rwx_writer.h"

namespace content {

namespace {

std::string two_digits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

}  // namespace

std::vector<PictureFile> picture_files() {
    std::vector<PictureFile> files;
    static const char* const backdrop_names[backdrop_count] = {"texbg00", "texbg04", "texbg05",
                                                               "texbg07", "texbg08", "texbg09"};
    for (int k = 0; k < backdrop_count; ++k)
        files.push_back({std::string(backdrop_names[k]) + ".pcx", texture_backdrop(k)});
    for (int k = 0; k < 3; ++k) files.push_back({"raveb" + std::to_string(k + 1) + ".pcx", rotating_background(k)});
    for (int n : {1, 3, 4, 5, 6, 7, 8, 9}) files.push_back({"ravbg" + std::to_string(n) + ".pcx", shape_background(n)});
    files.push_back({"pln_flr.pcx", floor_picture()});
    files.push_back({"pln_flrb.pcx", palette_swatch(floor_scheme(1))});
    files.push_back({"pln_flrc.pcx", palette_swatch(floor_scheme(2))});
    for (int k = 0; k < show_scheme_count; ++k)
        files.push_back({"ravepal" + std::to_string(k + 1) + ".pcx", palette_swatch(show_scheme(k))});
    for (int k = 0; k < pan_scheme_count; ++k)
        files.push_back({"tmbg" + two_digits(k + 7) + ".pcx", palette_swatch(pan_scheme(k))});
    files.push_back({"dl_back.pcx", pan_picture()});
    for (int k = 0; k < intro_picture_count; ++k) files.push_back({intro_picture_name(k) + ".pcx", intro_picture(k)});
    for (int bank = 0; bank < 2; ++bank)
        for (int frame = 0; frame < 18; ++frame)
            files.push_back({std::string(bank == 0 ? "2gurl" : "elbo") + two_digits(frame + 1) + ".pcx",
                             animation_frame(bank, frame)});
    return files;
}

std::vector<TexturePicture> texture_pictures() {
    std::vector<TexturePicture> list;
    for (const TextureFile& file : texture_files()) list.push_back({file, texture_picture(file)});
    return list;
}

std::vector<AudioTrack> disc_tracks() { return {music::opening_jingle(), music::interlude(), music::show_music()}; }

std::vector<double> disc_track_seconds() {
    return {music::opening_jingle_seconds, music::interlude_seconds, music::show_track_seconds};
}

bool write_everything(const std::string& folder) {
    auto fail = [](const std::string& path) {
        std::fprintf(stderr, "mode13-content: cannot write %s\n", path.c_str());
        return false;
    };
    for (const PictureFile& file : picture_files()) {
        std::string path = folder + "/" + file.name;
        if (!write_pcx(path, file.picture)) return fail(path);
    }
    for (const TexturePicture& texture : texture_pictures()) {
        std::string path = folder + "/" + texture.file.name;
        if (!write_bmp(path, texture.picture)) return fail(path);
    }
    for (const ShapeFile& shape : shape_files()) {
        std::string path = folder + "/" + shape.name;
        if (!write_rwx(path, shape.model)) return fail(path);
    }
    if (!write_disc_image(folder, disc_cue_name, disc_binary_name, disc_tracks()))
        return fail(folder + "/" + disc_cue_name);
    return true;
}

bool write_ogg_disc_only(const std::string& folder) {
    std::string failed;
    if (write_ogg_disc(folder, disc_cue_name, "mode13", disc_tracks(), ogg_disc_quality, &failed)) return true;
    std::fprintf(stderr, "mode13-content: cannot write %s\n", failed.c_str());
    return false;
}

}  // namespace content
