// Writes 8-bit BMP files (Windows bitmap, 40-byte info header, 256-colour table), the form of
// the 3D kit's textures: square frames stacked from the top.
#pragma once

#include <string>
#include <vector>

#include "image.h"

namespace content {

std::vector<uint8_t> encode_bmp(const IndexedPicture& picture);
bool write_bmp(const std::string& path, const IndexedPicture& picture);

}  // namespace content
