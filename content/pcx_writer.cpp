// PCX encoder: every scan line padded to an even byte count and encoded on its own, so that
// no run crosses a line, as readers expect.
#include "pcx_writer.h"

#include "file_output.h"

namespace content {

namespace {

void put16(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = uint8_t(value & 0xFF);
    out[at + 1] = uint8_t((value >> 8) & 0xFF);
}

void encode_line(std::vector<uint8_t>& out, const uint8_t* line, int count) {
    int i = 0;
    while (i < count) {
        uint8_t value = line[i];
        int run = 1;
        while (i + run < count && run < 63 && line[i + run] == value) ++run;
        // A single byte below 0xC0 stands for itself; anything else needs a count byte,
        // since the top two bits set mean "run".
        if (run > 1 || value >= 0xC0) out.push_back(uint8_t(0xC0 | run));
        out.push_back(value);
        i += run;
    }
}

}  // namespace

std::vector<uint8_t> encode_pcx(const IndexedPicture& picture) {
    const Image& image = picture.image;
    const int bytes_per_line = (image.width + 1) & ~1;
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version with a 256-colour palette
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel
    put16(out, 4, 0);
    put16(out, 6, 0);
    put16(out, 8, image.width - 1);
    put16(out, 10, image.height - 1);
    put16(out, 12, 72);
    put16(out, 14, 72);
    for (int i = 0; i < 16; ++i) {
        out[16 + 3 * i] = picture.palette[i].r;
        out[17 + 3 * i] = picture.palette[i].g;
        out[18 + 3 * i] = picture.palette[i].b;
    }
    out[65] = 1;  // planes
    put16(out, 66, bytes_per_line);
    put16(out, 68, 1);  // colour palette
    put16(out, 70, image.width);
    put16(out, 72, image.height);

    std::vector<uint8_t> line(bytes_per_line, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) line[x] = image.at(x, y);
        encode_line(out, line.data(), bytes_per_line);
    }
    out.push_back(0x0C);
    for (const Rgb& c : picture.palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

bool write_pcx(const std::string& path, const IndexedPicture& picture) { return write_file(path, encode_pcx(picture)); }

}  // namespace content
