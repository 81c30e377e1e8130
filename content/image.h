// Pictures as the generator makes them: 8-bit colour indices with a 256-colour palette of
// 8-bit components, the form every writer of this folder takes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/check.h"

namespace content {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 256>;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row by row from the top, width bytes a row

    Image() = default;
    Image(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    // A pixel off the picture would land in a neighbouring row, which no sanitizer sees.
    uint8_t& at(int x, int y) { return pixels[index_of(x, y)]; }
    uint8_t at(int x, int y) const { return pixels[index_of(x, y)]; }
    size_t index_of(int x, int y) const {
        MODE13_CHECK(x >= 0 && x < width && y >= 0 && y < height, "pixel (%d, %d) of a %d x %d picture", x, y, width,
                     height);
        return size_t(y) * width + x;
    }
};

// A picture file: its pixels and the palette written with them.
struct IndexedPicture {
    Image image;
    Palette palette{};
};

}  // namespace content
