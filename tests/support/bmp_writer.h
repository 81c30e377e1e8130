// A BMP file of 8 bits per pixel written in memory, for tests that read textures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// From rows of palette indices (top row first) and a palette of 8-bit red, green, blue
// entries.
inline std::string make_bmp8(int width, int height, const std::vector<uint8_t>& indices,
                             const std::vector<std::array<uint8_t, 3>>& palette) {
    int stride = (width + 3) & ~3;
    uint32_t offset = 14 + 40 + 4 * uint32_t(palette.size());
    uint32_t size = offset + uint32_t(stride * height);
    std::string b(size, '\0');
    auto put16 = [&](size_t at, uint32_t v) { b[at] = char(v), b[at + 1] = char(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    b[0] = 'B', b[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, 8);
    put32(46, uint32_t(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        b[54 + 4 * i] = char(palette[i][2]);
        b[54 + 4 * i + 1] = char(palette[i][1]);
        b[54 + 4 * i + 2] = char(palette[i][0]);
    }
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            b[offset + size_t(height - 1 - row) * stride + x] = char(indices[size_t(row) * width + x]);
    return b;
}
