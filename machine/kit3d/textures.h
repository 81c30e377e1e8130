// Textures as the kit's other files make them.
#pragma once

#include <cstdint>
#include <string>

#include "kit3d/bmp_reader.h"

namespace machine::kit3d {

// A texture from a decoded picture: a picture k times as tall as it is wide holds k square
// frames stacked from the top; any other picture is one frame.
int32_t create_texture(const DecodedPicture& picture);

// Reads a BMP file along the search path into a new texture; 0 (reported, with the shape
// script that named it if any) when refused.
int32_t load_texture_file(const std::string& name, const std::string& named_by = "");

}  // namespace machine::kit3d
