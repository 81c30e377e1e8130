// Every file the generator writes, by name: the pictures and palettes (PCX), the textures
// (BMP), the shapes (.rwx) and the disc image (CUE sheet and BINARY file).
#pragma once

#include <string>
#include <vector>

#include "cue_writer.h"
#include "image.h"
#include "shapes.h"
#include "textures.h"

namespace content {

constexpr const char* disc_cue_name = "mode13.cue";
constexpr const char* disc_binary_name = "mode13.bin";

struct PictureFile {
    std::string name;  // with ".pcx"
    IndexedPicture picture;
};

std::vector<PictureFile> picture_files();
struct TexturePicture {
    TextureFile file;
    IndexedPicture picture;
};
std::vector<TexturePicture> texture_pictures();
// Tracks 1, 2 and 3 (the show's music) of the disc.
std::vector<AudioTrack> disc_tracks();
// How long each of those tracks is meant to be, in seconds.
std::vector<double> disc_track_seconds();

// Writes every file into folder; prints a reason and returns false on the first failure.
bool write_everything(const std::string& folder);
// Writes only the disc image, with Ogg Vorbis tracks (the web page's disc, ogg_disc.h), into
// folder as disc_cue_name; prints a reason and returns false when a file cannot be written.
bool write_ogg_disc_only(const std::string& folder);

}  // namespace content
