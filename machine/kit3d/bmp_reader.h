// Reading BMP pictures of 4, 8 or 24 bits per pixel (uncompressed, or run-length coded at 4
// and 8 bits) into the kit's colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace machine::kit3d {

struct DecodedPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // kit colour indices, top row first
};

// False, with a one-line reason, for anything malformed, truncated or unsupported.
bool decode_bmp(const uint8_t* bytes, size_t size, DecodedPicture* picture, std::string* reason);

}  // namespace machine::kit3d
