// BMP encoder: rows stored bottom-up, each padded to a multiple of four bytes.
#include "bmp_writer.h"

#include "file_output.h"

namespace content {

namespace {

// Builds the whole BMP in memory, headers and colour table first and pixel rows after them, then
// passes the bytes on to be written. put32 stores a value low byte first and needs its four bytes
// to exist already.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> encode_bmp(const IndexedPicture& picture) {
    const Image& image = picture.image;
    // Rounds up to a multiple of four: a width of 239 gives 240, while 320 stays 320.
    const uint32_t row_bytes = (uint32_t(image.width) + 3) & ~3u;
    const uint32_t pixel_offset = 14 + 40 + 256 * 4;
    const uint32_t file_size = pixel_offset + row_bytes * uint32_t(image.height);
    // Zero-filled, so the fields not set below, such as the compression type, read as 0.
    std::vector<uint8_t> out(pixel_offset, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, file_size);
    put32(out, 10, pixel_offset);
    put32(out, 14, 40);
    put32(out, 18, uint32_t(image.width));
    put32(out, 22, uint32_t(image.height));
    out[26] = 1;  // planes
    out[28] = 8;  // bits per pixel
    put32(out, 34, row_bytes * uint32_t(image.height));
    put32(out, 38, 2835);  // 72 dots per inch, in dots per metre
    put32(out, 42, 2835);
    put32(out, 46, 256);
    for (int i = 0; i < 256; ++i) {
        // Entries run blue, green, red, with the fourth byte left at zero.
        out[54 + 4 * i] = picture.palette[i].b;
        out[55 + 4 * i] = picture.palette[i].g;
        out[56 + 4 * i] = picture.palette[i].r;
    }
    out.reserve(file_size);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) out.push_back(image.at(x, y));
        for (uint32_t x = uint32_t(image.width); x < row_bytes; ++x) out.push_back(0);
    }
    return out;
}

bool write_bmp(const std::string& path, const IndexedPicture& picture) { return write_file(path, encode_bmp(picture)); }

}  // namespace content
