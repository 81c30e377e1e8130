// Writes version 5 PCX files: 8 bits per pixel in one plane, run-length encoded, with the
// 256-colour palette after a 0x0C byte at the end.
#pragma once

#include <string>
#include <vector>

#include "image.h"

namespace content {

std::vector<uint8_t> encode_pcx(const IndexedPicture& picture);
bool write_pcx(const std::string& path, const IndexedPicture& picture);

}  // namespace content
